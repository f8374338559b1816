#pragma once

// Shared by the in-process benchmarks: log text like a service writes, a tail
// view opened on a real file inside an application with a stand-in main
// window, and the process's memory figures.

#include "logtext.h"
#include "viewhost.h"

#include <QCoreApplication>
#include <QFile>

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

// The real view in an application with a stand-in main window, its profile in
// a temporary folder; the frame keeps only the last file information.
class CBenchApp : public CViewHost
{
public:
    CBenchApp(int bufferSize, int wrapMode) : CViewHost(QSize(1000, 700))
    {
        m_frame.m_bKeepFileInfos = false;
        SetSetup(QStringLiteral("BUFFERSIZE"), QString::number(bufferSize));
        SetSetup(QStringLiteral("WRAPMODE"), QString::number(wrapMode));
    }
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
