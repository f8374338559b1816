#pragma once

// Tail views on real files: an application with its profile in a temporary
// folder, a main window that records what the views tell it, and the real
// document template that opens a file into a document window.

#include "displaytext.h"
#include "viewhost.h"

#include <QStandardPaths>
#include <QTest>

// Small buffers and the shortest interval keep the tests quick; 0 leaves a
// value at the program's default.
class CViewFixture : public CViewHost
{
public:
    explicit CViewFixture(int bufferSize = 1000, int intervalMs = 500)
    {
        QStandardPaths::setTestModeEnabled(true);
        if (bufferSize)
            SetSetup(QStringLiteral("BUFFERSIZE"), QString::number(bufferSize));
        if (intervalMs)
            SetSetup(QStringLiteral("INTERVAL"), QString::number(intervalMs));
    }

    static void Tick(CKavrixView *view, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            view->OnTick();
    }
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
