#pragma once

#include "platform/preparedmemory.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>

// When a large display's text buffers grow, and into what.
//
// Scintilla keeps the text and its styles in two buffers of one size and,
// when text no longer fits, copies both into larger ones. For a display of a
// hundred megabytes most of that time is the kernel clearing fresh pages (a
// second and more). Above a threshold the display grows the buffers itself
// (SCI_ALLOCATE) into two blocks CPreparedMemory has made ready meanwhile:
// preparation starts when the text nears the size the buffers were grown to,
// and text that would make Scintilla grow them itself waits (a moment, at most
// kMaxWaitMs) for the blocks. Below the threshold, or where the program has
// not linked the blocks' operator new, Scintilla grows them as it always did.
//
// Each growth checks that the buffers took the blocks where they must have
// (see GrowIfReady). If they did not, the blocks are of no use here (another
// Scintilla asking for other sizes, another operator new): that is said once
// on standard error, and CPreparedMemory is switched off for the rest of the
// run.
class CTextGrowth
{
public:
    CTextGrowth() = default;
    ~CTextGrowth();
    CTextGrowth(const CTextGrowth &) = delete;
    CTextGrowth &operator=(const CTextGrowth &) = delete;

    // Below this much text Scintilla's own growth costs little (seen: 80 to
    // 210 ms between 5 and 14 MB on a busy machine, a few below 2 MB).
    static constexpr qsizetype kDefaultThreshold = qsizetype(2) << 20;
    // Tests: a small threshold, to grow through several sizes quickly (0: the default).
    static void SetThreshold(qsizetype bytes);
    static qsizetype Threshold();
    // The buffers grow to this many eighths of the size they had (by less
    // than Scintilla's own sixth to third, so that a display holds no more
    // than it did: growing costs a pass of tens of milliseconds, whatever
    // the step)...
    static constexpr int kGrowEighths = 9;
    // ...and the blocks for that are prepared once the text fills this many
    // sixteenths of them.
    static constexpr int kPrepareAtSixteenths = 15;
    // What the buffers grow to when their size is not known (Scintilla grew
    // them): half again the text, more than Scintilla's own growth of a sixth
    // to a third.
    static constexpr int kUnknownGrowHalves = 3;
    static constexpr int kMaxWaitMs = 2500;

    // Before incoming bytes go into a display of length bytes: starts
    // preparing blocks when the text nears the buffers' size, and says
    // whether the bytes must wait for them (they would make Scintilla grow the
    // buffers itself). False once they have waited kMaxWaitMs.
    bool MustWait(qsizetype length, qsizetype incoming);
    // When the blocks are ready, calls allocate(size), which is to grow the
    // buffers to size and nothing else, while operator new hands them out.
    // Whether it grew. Blocks not taken where the buffers cannot have been
    // that large already switch CPreparedMemory off.
    bool GrowIfReady(const std::function<void(qsizetype)> &allocate);
    bool IsPreparing() const { return m_nTicket != 0; }
    // The size the buffers were last grown to here (0: Scintilla's own).
    qsizetype Capacity() const { return m_nCapacity; }
    // The display was emptied (Scintilla gave its buffers back): forgets the
    // size and gives back blocks being prepared.
    void Reset();

private:
    // Whether text that would make the display this long waits.
    bool Decide(qsizetype after);
    // The bytes went in: they may have made Scintilla grow the buffers.
    void NoteInsertion(qsizetype length, qsizetype after);
    void Start(qsizetype size);
    void Drop();

    qsizetype m_nCapacity = 0;  // the buffers hold at least this much
    qsizetype m_nLargest = 0;   // ...and at most this much (0: nothing went in)
    qsizetype m_nPreparing = 0; // the size the ticket's blocks are for
    CPreparedMemory::Ticket m_nTicket = 0;
    qsizetype m_nNextTryAt = 0; // after a failed preparation, not before this length
    QElapsedTimer m_waiting;    // since text first waited for the current ticket
};
