#include "tailview/textgrowth.h"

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
    if (!CPreparedMemory::IsActive())
        return false;
    // The display adds a line feed at each break of an over-long line, and
    // Scintilla grows a buffer once an insertion would fill it.
    const qsizetype after = length + incoming + incoming / 64 + 2;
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
    CPreparedMemory::Offer(m_nTicket);
    allocate(m_nPreparing);
    // Blocks not taken (Scintilla's buffers were that large already) go back.
    CPreparedMemory::Withdraw(m_nTicket);
    m_nTicket = 0;
    m_waiting.invalidate();
    m_nCapacity = m_nPreparing;
    return true;
}

void CTextGrowth::Reset()
{
    Drop();
    m_nCapacity = 0;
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
