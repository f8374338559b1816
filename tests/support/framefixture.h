#pragma once

#include "app/kavrixapp.h"
#include "mainframe/controlstatusbar.h"
#include "mainframe/mainframe.h"
#include "platform/profile.h"
#include "platform/winapp.h"
#include "res/resource.h"
#include "tailview/kavrixview.h"

#include <QAccessible>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Writes content to the file name in dir and returns its path; a test that
// cannot make its files stops at once.
inline QString MakeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content = "line\n")
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A program started with a profile of its own in a temporary folder; starting
// again with the same fixture is a restart on the same settings.
class CFrameFixture
{
public:
    CFrameFixture() { QStandardPaths::setTestModeEnabled(true); }

    bool IsValid() const { return m_dir.isValid(); }
    QString IniPath() const { return m_dir.filePath(QStringLiteral("lumvue.ini")); }

    // Writes values before the program starts (or behind its back).
    void Store(const QString &section, const QString &key, int value)
    {
        CProfile(IniPath()).WriteProfileInt(section, key, value);
    }
    int Stored(const QString &section, const QString &key, int defaultValue = -9999) const
    {
        return CProfile(IniPath()).GetProfileInt(section, key, defaultValue);
    }

    CKavrixApp &Start(const QStringList &paths = {})
    {
        m_app.reset();
        m_app = std::make_unique<CKavrixApp>(std::make_unique<CProfile>(IniPath()));
        if (!m_app->InitInstance(paths))
            qFatal("start-up failed");
        return *m_app;
    }
    // The program started on files named names, one line in each, with a
    // poll interval no test waits for: the test ticks the views itself.
    QStringList StartOnFiles(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths.append(MakeFile(name, name.toUtf8() + " line\n"));
        Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 10000);
        Start(paths);
        return paths;
    }
    // Closes the main window as the user does, then ends the program.
    void Quit()
    {
        if (m_app && m_app->MainFrame())
            m_app->MainFrame()->close();
        m_app.reset();
    }
    CKavrixApp &App() { return *m_app; }
    CMainFrame *Frame() const { return m_app ? m_app->MainFrame() : nullptr; }

    QString MakeFile(const QString &name, const QByteArray &content);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CKavrixApp> m_app;
};

inline QString CFrameFixture::MakeFile(const QString &name, const QByteArray &content)
{
    return ::MakeFile(m_dir, name, content);
}

// The view of the document window that shows path, or null.
// The recent-file list's entries as the program's path strings.
inline QStringList RecentPaths(const CRecentFileList &list)
{
    QStringList paths;
    for (const CBytePath &path : list.Entries())
        paths.append(path.ToText());
    return paths;
}

inline CKavrixView *ViewOf(CMainFrame *frame, const QString &path)
{
    for (CMDIChildWnd *child : frame->ChildFrames())
        if (child->GetActiveDocument()->GetPathName() == path)
            return qobject_cast<CKavrixView *>(child->GetActiveView());
    return nullptr;
}

// Appends data to the file at path, as a program that logs does.
inline bool Append(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(data) == data.size();
}

// What assistive technology reads from the status bar pane with id.
inline QString AccessiblePaneText(CControlStatusBar *bar, unsigned id)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
    QAccessibleInterface *pane = iface ? iface->child(bar->CommandToIndex(id)) : nullptr;
    return pane ? pane->text(QAccessible::Name) : QStringLiteral("<no pane>");
}
