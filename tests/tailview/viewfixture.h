#pragma once

// Tail views on real files: an application with its profile in a temporary
// folder, a main window that records what the views tell it, and the real
// document template that opens a file into a document window.

#include "displaytext.h"
#include "filewriter.h"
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

// The view of the new UTF-8 file name, which grows by lines the way a busy
// log does: in chunks of about 500 KB, each taken in by a poll. For a fixture
// whose buffer holds a chunk (CSetupSettings::kMaxBufferSize). Null when the
// file cannot be written or opened; the display may still be taking the text
// in when it returns.
inline CKavrixView *FollowGrowingFile(CViewFixture &f, const QString &name, const QStringList &lines)
{
    f.SetSetup(QStringLiteral("ENCODING"), QStringLiteral("UTF-8"));
    const QString path = f.Path(name);
    if (!WriteFile(path, QByteArray()))
        return nullptr;
    CKavrixView *view = f.Open(path);
    QByteArray chunk;
    for (qsizetype i = 0; view && i < lines.size(); ++i) {
        chunk += lines.at(i).toUtf8() + '\n';
        if (chunk.size() > 500000 || i == lines.size() - 1) {
            if (!AppendFile(path, chunk))
                return nullptr;
            chunk.clear();
            CViewFixture::Tick(view);
        }
    }
    return view;
}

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
