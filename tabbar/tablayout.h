#pragma once

// Where the tab bar and the MDI area lie in the document area. Plain
// rectangle arithmetic, so that tests can check it as numbers.

#include <QRect>

// The bar's client rectangle inside its window rectangle: every side moves
// in by border. An axis of 2 * border or less collapses to no extent (its
// near edge moves onto its far edge).
QRect BorderClientRect(const QRect &window, int border);

// The display area below the row of tabs inside the bar's client rectangle,
// inside the display area's frame of frameWidth. An inverted result (the
// client is too small for the row and the frame) is QRect(0, 0, 0, 0).
QRect TabDisplayRect(const QRect &client, int tabRowHeight, int frameWidth);

struct DocAreaLayout
{
    QRect bar; // the tab bar: the whole document area (unset while the bar is hidden)
    QRect mdi; // the MDI area
};

// The document area with the bar shown: the bar covers it and the MDI area
// lies in the bar's display area, inset by the border. With the bar hidden
// the MDI area takes the whole document area.
DocAreaLayout CalcDocAreaLayout(const QRect &area, bool barShown, int border, int tabRowHeight,
                                int frameWidth);
