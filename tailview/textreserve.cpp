#include "tailview/textreserve.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define LUMVUE_HEAP_CONTROL 1
#endif

namespace {

#ifdef LUMVUE_HEAP_CONTROL
// glibc's own limits for the thresholds it raises by itself as a program
// frees large blocks; setting any of its options stops that, so both are
// set to where it would end up.
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 64 << 20;
constexpr int kMmapMax = 65536; // glibc's default

bool SetUpHeap()
{
    // A sanitizer's allocator answers 0 and ignores the options.
    return mallopt(M_MMAP_MAX, kMmapMax) == 1 && mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1
           && mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
}

// Blocks of any size come from the heap while one lives: a fresh mapping
// would be pages nobody has written yet, and a block handed back whole
// would be unmapped or trimmed away.
class CHeapOnly
{
public:
    CHeapOnly()
    {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
    }
    ~CHeapOnly()
    {
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        mallopt(M_MMAP_MAX, kMmapMax);
    }
    CHeapOnly(const CHeapOnly &) = delete;
    CHeapOnly &operator=(const CHeapOnly &) = delete;
};
#endif

std::atomic<int> g_nPreparationDelayMs{0};

} // namespace

// A block of the heap that a helper thread writes to once, so that the
// kernel has given it pages before the display needs them.
struct CTextReserve::Job
{
    char *block = nullptr;
    size_t bytes = 0;
    qsizetype size = 0; // what the buffers grow to
    std::atomic<bool> ready{false};
    std::mutex mutex;
    bool abandoned = false; // the owner has gone: the helper frees the block
};

CTextReserve::CTextReserve() = default;

CTextReserve::~CTextReserve()
{
    Drop();
}

void CTextReserve::SetPreparationDelay(int ms)
{
    g_nPreparationDelayMs = ms;
}

bool CTextReserve::IsAvailable()
{
#ifdef LUMVUE_HEAP_CONTROL
    static const bool available = SetUpHeap();
    return available;
#else
    return false;
#endif
}

void CTextReserve::Update(qsizetype length, const std::function<void(qsizetype)> &grow)
{
#ifdef LUMVUE_HEAP_CONTROL
    if (m_pJob && m_pJob->ready.load(std::memory_order_acquire)) {
        // Both buffers come out of the prepared block: freed just before,
        // it is the heap's best fit for them.
        const std::shared_ptr<Job> job = std::move(m_pJob);
        m_waiting.invalidate();
        {
            CHeapOnly heapOnly;
            std::free(job->block);
            job->block = nullptr;
            grow(job->size);
        }
        m_nSize = std::max(m_nSize, job->size);
    }
    if (m_pJob || !IsAvailable())
        return;
    const qsizetype startAt = m_nSize > 0 ? m_nSize / 100 * kPrepareAtPercent : kFirstAt;
    if (length < startAt)
        return;
    // Half as much again as the buffers hold now, or the text if Scintilla
    // grew them meanwhile; twice the text the first time (Scintilla's own
    // size is not known).
    const qsizetype held = std::max(m_nSize, length);
    const qsizetype size = std::max(kMinSize, m_nSize > 0 ? held + held / 2 : 2 * length);
    auto job = std::make_shared<Job>();
    job->size = size;
    // Both buffers, and room for what the heap keeps beside each block.
    job->bytes = 2 * size_t(size) + (1 << 20);
    {
        CHeapOnly heapOnly;
        job->block = static_cast<char *>(std::malloc(job->bytes));
    }
    if (!job->block)
        return;
    std::thread helper;
    try {
        helper = std::thread([job, delayMs = g_nPreparationDelayMs.load()] {
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            const size_t page = size_t(sysconf(_SC_PAGESIZE));
            volatile char *const block = job->block;
            for (size_t at = 0; at < job->bytes; at += page)
                block[at] = 0;
            std::lock_guard<std::mutex> lock(job->mutex);
            if (job->abandoned) {
                std::free(job->block);
                job->block = nullptr;
            }
            job->ready.store(true, std::memory_order_release);
        });
    } catch (const std::system_error &) {
        std::free(job->block);
        return;
    }
    helper.detach();
    m_pJob = job;
#else
    Q_UNUSED(length);
    Q_UNUSED(grow);
#endif
}

bool CTextReserve::ShouldWait(qsizetype length, qsizetype incoming)
{
    // Scintilla grows a buffer once an insertion would fill it.
    // (The display adds a line feed at each break of an over-long line.)
    if (!m_pJob || m_nSize == 0 || length + incoming + incoming / 64 + 1 < m_nSize)
        return false;
    if (!m_waiting.isValid())
        m_waiting.start();
    return m_waiting.elapsed() < kMaxWaitMs;
}

void CTextReserve::Reset()
{
    Drop();
    if (m_nSize > 0)
        TrimSoon();
    m_nSize = 0;
}

void CTextReserve::TrimSoon()
{
#ifdef LUMVUE_HEAP_CONTROL
    if (IsAvailable() && QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { malloc_trim(0); });
#endif
}

void CTextReserve::Drop()
{
    m_waiting.invalidate();
    if (!m_pJob)
        return;
    const std::shared_ptr<Job> job = std::move(m_pJob);
    std::lock_guard<std::mutex> lock(job->mutex);
    if (job->ready.load(std::memory_order_acquire)) {
        std::free(job->block);
        job->block = nullptr;
    } else {
        job->abandoned = true;
    }
}
