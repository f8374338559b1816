#pragma once

#include <QtGlobal>

#include <QElapsedTimer>

#include <functional>
#include <memory>

// Room for a growing display's text, made ready before it is needed.
//
// Scintilla keeps the text and the text's styles in two buffers, and when
// text no longer fits it copies both into new, larger memory. For a large
// display most of that time is not the copy but the kernel handing out and
// clearing the fresh pages (seen: 1.7 s for 100 MB, 34 ms when the pages were
// already the process's). So the display grows the buffers itself, ahead of
// the text, into memory that a helper thread has already written once: the
// buffers are taken from the C library's heap instead of fresh mappings, the
// block the helper prepared is handed back to the heap just before Scintilla
// asks for the new buffers, and the user-interface thread is left with the
// copy.
//
// Works with the GNU C library's allocator; elsewhere (a sanitizer's
// allocator) it does nothing and Scintilla grows the buffers as it would.
class CTextReserve
{
public:
    CTextReserve();
    ~CTextReserve();
    CTextReserve(const CTextReserve &) = delete;
    CTextReserve &operator=(const CTextReserve &) = delete;

    static bool IsAvailable();

    // Below this the display is left to Scintilla: copying a few megabytes
    // costs little even into fresh pages.
    static constexpr qsizetype kFirstAt = 2 << 20;
    // The buffers grow to this many times their size, at least.
    static constexpr qsizetype kMinSize = 4 << 20;
    // Memory is prepared once the text fills this share (in 1/100) of the buffers.
    static constexpr int kPrepareAtPercent = 70;
    // How long text may wait for the memory before Scintilla grows the buffers itself.
    static constexpr int kMaxWaitMs = 3000;

    // Makes the helper take at least this long over each block (tests: text
    // that waits for memory).
    static void SetPreparationDelay(int ms);

    // The size the buffers were last grown to (0: Scintilla's own).
    qsizetype Size() const { return m_nSize; }
    // Whether memory is being made ready.
    bool IsPreparing() const { return m_pJob != nullptr; }

    // After text came in (length: the display's text now). Starts preparing
    // memory when the text nears the buffers' size, and once it is ready
    // calls grow(size), which is to grow the buffers to size (SCI_ALLOCATE)
    // and nothing else.
    void Update(qsizetype length, const std::function<void(qsizetype)> &grow);
    // Whether adding incoming bytes to length ones should wait: Scintilla
    // would grow the buffers by itself while memory is still being made
    // ready. False once text has waited kMaxWaitMs.
    bool ShouldWait(qsizetype length, qsizetype incoming);
    // The display was emptied (Scintilla gave its buffers back): forgets the
    // size, drops memory being prepared and hands free memory back to the
    // system.
    void Reset();
    // Buffers that Scintilla grew here live in the heap, whose free memory
    // goes back to the system by itself only from the heap's end: hands it
    // back once the event loop runs again (after a display has gone).
    static void TrimSoon();

private:
    struct Job;
    void Drop();

    qsizetype m_nSize = 0;
    std::shared_ptr<Job> m_pJob;
    QElapsedTimer m_waiting; // since text first waited for the current job
};
