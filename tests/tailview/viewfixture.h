#pragma once

// Tail views on real files: an application with its profile in a temporary
// folder, a main window that records what the views tell it, and the real
// document template that opens a file into a document window.

#include "displaytext.h"
#include "platform/profile.h"
#include "platform/winapp.h"
#include "res/resource.h"
#include "tailview/followerframe.h"
#include "tailview/highlightrules.h"
#include "tailview/kavrixview.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

class CTestFrame : public CMDIFrameWnd, public CFollowerFrame
{
public:
    int IsFilterChecked() const override { return m_bFilter; }
    QString GetFilterText() const override { return m_strFilter; }
    int GetFilterCount() const override { return m_nFilterCount; }
    void SetFileInfoText(const QString &text) override { m_fileInfos.append(text); }
    void SignalNewData(int) override { ++m_nSignals; }
    std::shared_ptr<const CHighlightRules> GetHighlightRules() const override { return m_pRules; }

    bool m_bFilter = false;
    QString m_strFilter;
    int m_nFilterCount = 0;
    QStringList m_fileInfos;
    int m_nSignals = 0;
    std::shared_ptr<const CHighlightRules> m_pRules;
};

class CViewFixture
{
public:
    // Small buffers and the shortest interval keep the tests quick.
    explicit CViewFixture(int bufferSize = 1000, int intervalMs = 500)
    {
        QStandardPaths::setTestModeEnabled(true);
        m_app.SetProfile(std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("profile.ini"))));
        if (bufferSize)
            SetSetup(QStringLiteral("BUFFERSIZE"), QString::number(bufferSize));
        if (intervalMs)
            SetSetup(QStringLiteral("INTERVAL"), QString::number(intervalMs));
        m_app.AddDocTemplate(new CMultiDocTemplate(
            IDR_KAVRIXTYPE, [] { return new CDocument; }, [] { return new CMDIChildWnd; },
            [this] {
                return m_viewFactory ? m_viewFactory(m_app.GetProfile(), &m_frame)
                                     : new CKavrixView(m_app.GetProfile(), &m_frame);
            }));
        m_app.m_pMainWnd = &m_frame;
        m_frame.resize(800, 600);
        m_frame.show();
    }
    ~CViewFixture()
    {
        qDeleteAll(m_frame.ChildFrames());
        m_app.m_pMainWnd = nullptr;
    }

    void SetSetup(const QString &key, const QString &value)
    {
        m_app.WriteProfileString(QStringLiteral("SETUP"), key, value);
    }
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // Opens path in a new document window; the view's own timer is stopped
    // unless keepTimer, so that a test decides when ticks happen.
    CKavrixView *Open(const QString &path, bool keepTimer = false)
    {
        CDocument *doc = m_app.GetDocTemplates().front()->OpenDocumentFile(path, &m_frame, false);
        if (!doc || doc->GetViews().isEmpty())
            return nullptr;
        auto *view = qobject_cast<CKavrixView *>(doc->GetViews().constFirst());
        if (view && !keepTimer)
            view->OnCmdMsg(ID_STOP);
        return view;
    }

    static void Tick(CKavrixView *view, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            view->OnTick();
    }

    QTemporaryDir m_dir;
    CWinApp m_app;
    CTestFrame m_frame;
    std::function<CKavrixView *(CProfile *, CFollowerFrame *)> m_viewFactory;
};

inline QByteArray DisplayText(CKavrixView *view)
{
    return DisplayText(view->GetEditCtrl());
}

inline long CaretPos(const CScintillaWnd &edit)
{
    return edit.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
}

inline long LineOf(const CScintillaWnd &edit, long pos)
{
    return edit.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
}

inline long LineCount(const CScintillaWnd &edit)
{
    return edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
}
