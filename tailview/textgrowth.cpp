#include "tailview/textgrowth.h"

#include <QDebug>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<qsizetype> g_nThreshold{0};

qsizetype RoundUp(qsizetype bytes)
{
    const auto align = qsizetype(CPreparedMemory::kAlignment);
    return (bytes + align - 1) / align * align;
}

} // namespace

CTextGrowth::~CTextGrowth()
{
    Drop();
}

void CTextGrowth::SetThreshold(qsizetype bytes)
{
    g_nThreshold = bytes;
}

qsizetype CTextGrowth::Threshold()
{
    const qsizetype set = g_nThreshold.load();
    return set > 0 ? set : kDefaultThreshold;
}

bool CTextGrowth::MustWait(qsizetype length, qsizetype incoming)
{
    // The display adds a line feed at each break of an over-long line, and
    // Scintilla grows a buffer once an insertion would fill it.
    const qsizetype after = length + incoming + incoming / 64 + 2;
    const bool wait = Decide(after);
    if (!wait)
        NoteInsertion(length, after);
    return wait;
}

void CTextGrowth::NoteInsertion(qsizetype length, qsizetype after)
{
    // Below the size the buffers have at least, nothing grows. Otherwise
    // Scintilla grows a buffer that the text and an insertion would fill: by
    // the insertion and by less than a third of the buffer's size. (Some
    // bytes more for text typed into the display.)
    if (after < m_nCapacity)
        return;
    const qsizetype inserted = after - length;
    m_nLargest = std::max(m_nLargest, after + after / 3 + inserted + (qsizetype(64) << 10));
}

bool CTextGrowth::Decide(qsizetype after)
{
    if (!CPreparedMemory::IsActive())
        return false;
    if (after < Threshold() || after < m_nNextTryAt)
        return false;
    if (!m_nTicket) {
        if (m_nCapacity == 0)
            Start(RoundUp(after / 2 * kUnknownGrowHalves));
        else if (after >= m_nCapacity / 16 * kPrepareAtSixteenths)
            Start(RoundUp(std::max(m_nCapacity, after) / 8 * kGrowEighths));
    }
    // While the size is not known the text goes on until it would fill the
    // blocks: Scintilla may grow the buffers once more meanwhile, by less.
    if (!m_nTicket || after < (m_nCapacity > 0 ? m_nCapacity : m_nPreparing))
        return false;
    if (!m_waiting.isValid())
        m_waiting.start();
    if (m_waiting.elapsed() < kMaxWaitMs)
        return true;
    // The helper is far behind (a machine short of memory): Scintilla grows
    // the buffers, and blocks are prepared again for a later size.
    Drop();
    m_nCapacity = 0;
    m_nNextTryAt = 2 * after;
    return false;
}

bool CTextGrowth::GrowIfReady(const std::function<void(qsizetype)> &allocate)
{
    if (!m_nTicket)
        return false;
    if (!CPreparedMemory::IsActive()) {
        // Switched off meanwhile.
        Drop();
        return false;
    }
    switch (CPreparedMemory::StateOf(m_nTicket)) {
    case CPreparedMemory::State::Preparing:
        return false;
    case CPreparedMemory::State::Ready:
        break;
    case CPreparedMemory::State::None:
    case CPreparedMemory::State::Failed:
        Drop();
        m_nNextTryAt = 2 * std::max(m_nCapacity, m_nPreparing);
        m_nCapacity = 0;
        return false;
    }
    const int offered = CPreparedMemory::Offer(m_nTicket);
    allocate(m_nPreparing);
    // Blocks not taken go back. That is right where Scintilla's buffers were
    // that large already; where they cannot have been, operator new did not
    // hand out the blocks, and they would only cost time and memory.
    const int taken = CPreparedMemory::Withdraw(m_nTicket);
    m_nTicket = 0;
    m_waiting.invalidate();
    if (taken < offered && m_nPreparing > m_nLargest && CPreparedMemory::SwitchOff())
        qWarning().noquote() << QStringLiteral(
                                    "Growing a display's text to %1 bytes took %2 of the %3 memory blocks made ready "
                                    "for it: memory is no longer made ready ahead for large displays.")
                                    .arg(m_nPreparing)
                                    .arg(taken)
                                    .arg(offered);
    m_nCapacity = m_nPreparing;
    m_nLargest = taken == offered ? m_nPreparing : std::max(m_nLargest, m_nPreparing);
    return true;
}

void CTextGrowth::Reset()
{
    Drop();
    m_nCapacity = 0;
    m_nLargest = 0;
    m_nNextTryAt = 0;
}

void CTextGrowth::Start(qsizetype size)
{
    // The text buffer and the style buffer.
    m_nTicket = CPreparedMemory::Prepare(size_t(size), 2);
    m_nPreparing = size;
    m_waiting.invalidate();
    if (!m_nTicket)
        m_nNextTryAt = 2 * size;
}

void CTextGrowth::Drop()
{
    CPreparedMemory::Withdraw(m_nTicket);
    m_nTicket = 0;
    m_waiting.invalidate();
}
