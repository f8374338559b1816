/*
 * Holds the picker's window-free rules: where a name goes in a sorted list, which entry a typed
 * prefix selects with wrap-around, and how wide the opened list must be.
 */
#include "dialogs/fontpickerrules.h"

#include <algorithm>

int SortedInsertIndex(const QStringList &entries, const QString &name)
{
    // upper_bound puts equal names after existing ones; inserting "arial" into ["Arial"] gives 1.
    const auto it = std::upper_bound(entries.cbegin(), entries.cend(), name, [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return int(it - entries.cbegin());
}

int SelectStringIndex(const QStringList &entries, int start, const QString &name)
{
    const int count = int(entries.size());
    if (name.isEmpty() || count == 0)
        return -1;
    // With 3 entries and start 1, entries 2, 0 and 1 are checked; an out-of-range start begins at
    // 0.
    const int first = (start < 0 || start >= count) ? 0 : start + 1;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (entries.at(index).startsWith(name, Qt::CaseInsensitive))
            return index;
    }
    return -1;
}

int DroppedWidth(int mode, int cxMaxName, int cxMaxSample, int scrollBarWidth)
{
    // The 15 pixels are the mark's column.
    int width = scrollBarWidth + 15;
    switch (mode) {
    case NameInFont:
    case NamePlain:
        width += cxMaxName;
        break;
    case NameThenSample:
    case SampleThenName:
        width += cxMaxName + cxMaxSample + 20;
        break;
    case SampleOnly:
        width += cxMaxSample;
        break;
    default:
        break;
    }
    return width;
}
