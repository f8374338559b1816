#pragma once

#include <QFont>
#include <QRect>

// Dialog templates give positions in dialog units: a quarter of the dialog
// font's average character width across, an eighth of its height down.
struct DialogBaseUnits
{
    int cx = 0; // average character width, pixels
    int cy = 0; // character height, pixels
};

// The base units of a font: the average width of the 52 Latin letters, rounded
// to the nearest pixel, and the line height.
DialogBaseUnits BaseUnitsOf(const QFont &font);

// a * b / c rounded to the nearest integer (halves away from zero).
int MulDiv(int a, int b, int c);

QRect DialogUnitsToPixels(const QRect &units, DialogBaseUnits base);

// The font every dialog of the program is laid out with.
QFont DialogFont();
