#pragma once

#include <QStringList>

// The font picker's decisions that need no window.

// Display modes of the picker: what one entry shows.
enum FontPickerMode : int {
    NameInFont = 0,     // the face name in its own font
    NamePlain = 1,      // the face name in the control's font; no entry fonts
    NameThenSample = 2, // name, then the sample in the entry's font, samples in one column
    SampleThenName = 3, // sample in the entry's font, then the name, names in one column
    SampleOnly = 4,     // only the sample, in the entry's font
};

// Where a sorted list puts name: after every entry that compares equal or
// lower without regard to case.
int SortedInsertIndex(const QStringList &entries, const QString &name);

// The entry a selection by name picks: searching from the entry after start
// to the last, then from the first up to start, the first whose text begins
// with name without regard to case. -1 when none does or name is empty.
int SelectStringIndex(const QStringList &entries, int start, const QString &name);

// The minimum width of the opened list: a scroll bar and the mark's 15 pixels
// plus the widest name and/or sample the mode shows side by side.
int DroppedWidth(int mode, int cxMaxName, int cxMaxSample, int scrollBarWidth);

// The top of a text of height h centred in the rows [top, bottom), rounded
// towards the top as integer division does.
inline int CentredTextTop(int top, int bottom, int h)
{
    return top + (bottom - h - top) / 2;
}
