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
