#pragma once

#include <QString>

// The program's string table. A null QString when id has no string.
QString LoadResString(unsigned id);
// The text of a command's menu item (menus 128 and 129); null when it has none.
QString LoadMenuText(unsigned commandId);
// What a message box says when settings the user saved could not be stored:
// file as shown, and whether it could not be written at all (or writing failed).
QString SaveFailedText(const QString &file, bool notWritable);

// A command string is "prompt\ntool tip"; either part may be empty.
QString CommandPrompt(unsigned id);
QString CommandToolTip(unsigned id);

// Why an expression does not compile, with where: reason as Qt gives it,
// offset into pattern in UTF-16 units as Qt gives it (-1: nowhere in
// particular), told as a character position or the pattern's end.
QString ExpressionErrorText(const QString &reason, qsizetype offset, const QString &pattern);
