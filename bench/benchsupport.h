#pragma once

// Shared by the in-process benchmarks: log text like a service writes, a tail
// view opened on a real file inside an application with a stand-in main
// window, and the process's memory figures.

#include "logtext.h"
#include "platform/profile.h"
#include "platform/winapp.h"
#include "res/resource.h"
#include "tailview/followerframe.h"
#include "tailview/kavrixview.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

inline bool AppendToFile(const QString &path, const std::string &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append)
           && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// The main window as the views see it; it only counts.
class CBenchFrame : public CMDIFrameWnd, public CFollowerFrame
{
public:
    int IsFilterChecked() const override { return m_bFilter; }
    QString GetFilterText() const override { return m_strFilter; }
    int GetFilterCount() const override { return 0; }
    void SetFileInfoText(const QString &text) override { m_strFileInfo = text; }
    void SignalNewData(int) override { ++m_nSignals; }

    bool m_bFilter = false;
    QString m_strFilter;
    QString m_strFileInfo;
    long m_nSignals = 0;
};

// An application whose profile lives in a temporary folder, with the real
// view behind the document template.
class CBenchApp
{
public:
    CBenchApp(int bufferSize, int wrapMode)
    {
        m_app.SetProfile(std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("profile.ini"))));
        m_app.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("BUFFERSIZE"), bufferSize);
        m_app.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), wrapMode);
        m_app.AddDocTemplate(new CMultiDocTemplate(
            IDR_KAVRIXTYPE, [] { return new CDocument; }, [] { return new CMDIChildWnd; },
            [this] { return new CKavrixView(m_app.GetProfile(), &m_frame); }));
        m_app.m_pMainWnd = &m_frame;
        m_frame.resize(1000, 700);
        m_frame.show();
    }
    ~CBenchApp()
    {
        qDeleteAll(m_frame.ChildFrames());
        m_app.m_pMainWnd = nullptr;
    }

    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // Opens path in a document window with its poll timer stopped: the
    // benchmark ticks it itself.
    CKavrixView *Open(const QString &path)
    {
        CDocument *doc = m_app.GetDocTemplates().front()->OpenDocumentFile(path, &m_frame, false);
        if (!doc || doc->GetViews().isEmpty())
            return nullptr;
        auto *view = qobject_cast<CKavrixView *>(doc->GetViews().constFirst());
        if (view)
            view->OnCmdMsg(ID_STOP);
        return view;
    }

    QTemporaryDir m_dir;
    CWinApp m_app;
    CBenchFrame m_frame;
};

inline long DisplayLength(CKavrixView *view)
{
    return view->GetEditCtrl().SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
}

// Runs what the event loop has queued (painting, Scintilla's idle work) until
// a few passes in a row find almost nothing to do, or limit passes. Returns
// the time spent.
inline Clock::duration Settle(std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    const auto start = Clock::now();
    int quiet = 0;
    while (quiet < 3 && Clock::now() - start < limit) {
        const auto pass = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quiet = Clock::now() - pass < std::chrono::microseconds(200) ? quiet + 1 : 0;
    }
    return Clock::now() - start;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
inline long StatusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

} // namespace bench
