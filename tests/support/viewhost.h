#pragma once

// Tail views on real files without the program's main window: an application
// object with its profile in a temporary folder, a stand-in main window that
// records what the views tell it, and the real view behind the document
// template. The tests and the in-process benchmarks share it.

#include "platform/profile.h"
#include "platform/settings.h"
#include "platform/winapp.h"
#include "res/resource.h"
#include "tailview/followerframe.h"
#include "tailview/highlightrules.h"
#include "tailview/kavrixview.h"
#include "tailview/pollscheduler.h"

#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The main window as the views see it: answers with the filter it is given
// and records the file information and new-data signals.
class CRecordingFrame : public CMDIFrameWnd, public CFollowerFrame
{
public:
    int IsFilterChecked() const override { return m_bFilter; }
    QString GetFilterText() const override { return m_strFilter; }
    int GetFilterCount() const override { return m_nFilterCount; }
    int GetFilterMode() const override { return m_nFilterMode; }
    void SetFileInfoText(const QString &text) override
    {
        m_strFileInfo = text;
        if (m_bKeepFileInfos)
            m_fileInfos.append(text);
    }
    void SignalNewData(int shown) override
    {
        ++m_nSignals;
        if (shown != 0)
            ++m_nShownSignals;
        m_nLastShown = shown;
    }
    std::shared_ptr<const CHighlightRules> GetHighlightRules() const override { return m_pRules; }
    CFindPrompt *FindPrompt() override { return m_pFindPrompt; }
    CPollScheduler *PollScheduler() override { return &m_polls; }

    bool m_bFilter = false;
    QString m_strFilter;
    int m_nFilterCount = 0;
    int m_nFilterMode = 0; // FilterMode
    bool m_bKeepFileInfos = true; // off where a long run would pile them up
    QStringList m_fileInfos;
    QString m_strFileInfo;        // the last one
    int m_nSignals = 0;
    int m_nShownSignals = 0; // the signals that said lines reached the display
    int m_nLastShown = -1;   // the argument of the last one
    std::shared_ptr<const CHighlightRules> m_pRules;
    CFindPrompt *m_pFindPrompt = nullptr; // handed to views opened later
    CPollScheduler m_polls;
};

class CViewHost
{
public:
    using ViewFactory = std::function<CKavrixView *(CSettings *, CFollowerFrame *)>;

    explicit CViewHost(QSize frameSize = QSize(800, 600))
    {
        m_app.SetProfile(std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("profile.ini"))));
        m_app.AddDocTemplate(new CMultiDocTemplate(
            IDR_KAVRIXTYPE, [] { return new CDocument; }, [] { return new CMDIChildWnd; },
            [this] {
                return m_viewFactory ? m_viewFactory(m_app.GetSettings(), &m_frame)
                                     : new CKavrixView(m_app.GetSettings(), &m_frame);
            }));
        m_app.m_pMainWnd = &m_frame;
        m_frame.resize(frameSize);
        m_frame.show();
    }
    ~CViewHost() { m_frame.CloseAllDocuments(); }

    CProfile *Profile() const { return m_app.GetProfile(); }
    CSettings *Settings() const { return m_app.GetSettings(); }
    // Stores a "SETUP" value as a hand-edited file holds it, and has the
    // program read its settings again, as at a start: views opened from now
    // on take it.
    void SetSetup(const QString &key, const QString &value)
    {
        Profile()->WriteProfileString(QStringLiteral("SETUP"), key, value);
        Settings()->Reload();
    }
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // Opens path in a new document window; the view's own timer is stopped
    // unless keepTimer, so that the caller decides when ticks happen.
    CKavrixView *Open(const QString &path, bool keepTimer = false)
    {
        CDocument *doc = m_app.GetDocTemplates().front()->OpenDocumentFile(path, &m_frame, false);
        if (!doc || doc->GetViews().isEmpty())
            return nullptr;
        auto *view = qobject_cast<CKavrixView *>(doc->GetViews().constFirst());
        if (view && !keepTimer)
            view->OnStop();
        return view;
    }

    QTemporaryDir m_dir;
    CWinApp m_app;
    CRecordingFrame m_frame;
    ViewFactory m_viewFactory;
};
