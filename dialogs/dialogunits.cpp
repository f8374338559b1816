/*
 * Converts dialog units to pixels: base units come from the dialog font's metrics, and each
 * rectangle edge is scaled with rounded integer arithmetic.
 */
#include "dialogs/dialogunits.h"

#include "res/fonts.h"

#include <QFontMetrics>

#include <cmath>

DialogBaseUnits BaseUnitsOf(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters/26 is twice the average width, truncated; adding one and halving rounds it, so 338
    // pixels gives 13, then 7.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    return static_cast<int>(std::llround(static_cast<double>(static_cast<long long>(a) * b) / c));
}

QRect DialogUnitsToPixels(const QRect &units, DialogBaseUnits base)
{
    return QRect(MulDiv(units.x(), base.cx, 4), MulDiv(units.y(), base.cy, 8), MulDiv(units.width(), base.cx, 4),
                 MulDiv(units.height(), base.cy, 8));
}

QFont DialogFont()
{
    InstallFontSubstitutions();
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(8);
    return font;
}
