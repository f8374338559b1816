#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// Icons of the program by resource id (128 the program icon, 140 its new-data
// twin); a null icon for an unknown id.
QIcon LoadResIcon(unsigned id);

// The colour that stands for "transparent" in the program's bitmaps.
inline constexpr QRgb kBitmapTransparent = 0xFF008080; // RGB(0, 128, 128)

// Bitmap id (135 the open picture, 136 the delete picture) drawn for the given
// device pixel ratio: an opaque image whose background is kBitmapTransparent,
// its device pixel ratio set, so it is size() / ratio logical pixels large.
// A null image for an unknown id.
QImage LoadResBitmap(unsigned id, qreal devicePixelRatio = 1.0);
