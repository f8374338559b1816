#pragma once

#include <QString>

// The program's stored defaults name Windows fonts that Linux systems do not
// have: "굴림체", the display's fixed-width Korean face, and "MS Shell Dlg", the
// dialogs' face. Qt's font substitution maps them to installed Korean families
// (fixed width for the display; proportional for dialogs), so the stored names
// stay as the user chose them while the text shows Hangul. Safe to call more
// than once.
void InstallFontSubstitutions();

// The installed families that stand in for those names, empty when no
// installed family writes Korean.
QString KoreanFixedFamily();
QString KoreanDialogFamily();

// A fixed-width family for text in which a backslash must look like one
// (regular expressions): Korean and Japanese faces often draw "\" as "₩"
// or "¥". The Korean fixed family when it draws a backslash, else the
// desktop's fixed font or another fixed-width family that does; empty
// when no installed family does.
QString BackslashFamily();
// Whether family draws "\" as a glyph of its own, not as its "₩" or "¥".
bool DrawsBackslash(const QString &family);
