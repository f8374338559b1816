#pragma once

#include <QByteArray>

// Where a walk over the text a display shows now has got to. It begins where
// the display's text begins and ends at displayEnd (a position plus the bytes
// taken from the top, 0 when held-back text replaces the display's), and the
// held-back text follows; its end is on line pendingEndLine (its line feeds
// are not counted while walking: it may be large).
struct CDisplayTextWalk
{
    quint64 generation = 0;
    qint64 next = 0; // position plus the bytes taken from the top, of the next text
    qint64 line = 0; // the line there
    qint64 displayEnd = 0;
    QByteArray pending; // from pendingFrom on (shared, not copied)
    qsizetype pendingFrom = 0;
    qint64 pendingEndLine = 0;
};
