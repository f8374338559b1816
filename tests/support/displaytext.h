#pragma once

#include "tailview/scintillawnd.h"

#include <QByteArray>

// Everything a display holds, byte for byte (UTF-8).
inline QByteArray DisplayText(const CScintillaWnd &edit)
{
    const long length = edit.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    QByteArray text(length + 1, '\0');
    edit.SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                       static_cast<void *>(text.data()));
    text.resize(length);
    return text;
}

// The display's text as the file has it: lines over the display's line
// length come back whole. The selection stays as it was.
inline QByteArray DisplayFileText(const CScintillaWnd &edit)
{
    const long anchor = edit.SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
    const long caret = edit.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    edit.SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, -1L);
    const QByteArray text = edit.GetSelectedFileText();
    edit.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
    return text;
}
