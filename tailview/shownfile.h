#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writing what a display shows back into a file, in the bytes of the file's
// own encoding. Qt Core only: the writing runs on a worker thread.

// The display's UTF-8 text turned back into encoding ("CP949", "UTF-8").
// Every U+FFFD takes the bytes it stands for from replacements (records as
// CTextDecoder::TakeReplacements gives them): the last records belong to the
// last U+FFFDs of the text; those without a record, and those that stand for
// the file's own U+FFFD, are written as the character. A character the
// encoding has no bytes for (none of the file's own) is written as '?'.
QByteArray EncodeShownText(const QByteArray &utf8, const QByteArray &encoding, QByteArrayView replacements);

// Whether a and b name the same file (through links, or the same inode).
// False when either does not exist.
bool IsSameFile(const QString &a, const QString &b);

// Writes bytes to path at once or not at all: into a temporary file in the
// same folder, renamed over path only when every byte is on disk. On failure
// path is as it was, no temporary file is left and error says why.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString &error);
