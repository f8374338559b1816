#include "platform/preparedmemory.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// What is held at most at once: each large display keeps two blocks as its
// buffers and prepares two more at a time. When all are in use, Prepare
// refuses and displays grow their buffers as Scintilla does.
constexpr int kSlots = 64;

enum class SlotState { Empty, Preparing, Abandoned, Ready, Failed, Offered, Taken };

struct Slot
{
    SlotState state = SlotState::Empty;
    CPreparedMemory::Ticket ticket = 0;
    void *block = nullptr;
    std::size_t bytes = 0;  // what operator new is asked for
    std::size_t mapped = 0; // what is mapped (whole pages)
    pthread_t offeredTo{}; // the thread whose operator new may take it
};

// Everything here is used from operator new and delete, also while static
// objects are made and destroyed: no member needs a constructor or destructor
// to run.
constinit std::mutex g_mutex;
constinit Slot g_slots[kSlots]{};
constinit std::atomic<bool> g_active{false};
// Read without the lock, so that operator new and delete look no further
// while none of ours is offered or taken.
constinit std::atomic<int> g_offered{0};
constinit std::atomic<int> g_taken{0};
constinit std::atomic<int> g_takenSinceStart{0};
constinit std::atomic<int> g_preparationDelayMs{0};
constinit CPreparedMemory::Ticket g_lastTicket = 0;

std::size_t PageSize()
{
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t RoundUp(std::size_t bytes, std::size_t to)
{
    return (bytes + to - 1) / to * to;
}

// Maps bytes at a 2 MB boundary and has the kernel back every page now. The
// kernel gives such a region huge pages where it can (transparent huge pages
// "madvise" mode): clearing and handing them out costs a fraction of what
// small pages do, and unmapping them almost nothing.
void *MapWritten(std::size_t bytes, std::size_t &mapped)
{
    mapped = RoundUp(bytes, PageSize());
    const std::size_t align = CPreparedMemory::kAlignment;
    void *const raw = mmap(nullptr, mapped + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = RoundUp(start, align);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::size_t tail = start + mapped + align - (aligned + mapped);
    if (tail > 0)
        munmap(reinterpret_cast<void *>(aligned + mapped), tail);
    auto *const block = reinterpret_cast<char *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, mapped, MADV_HUGEPAGE);
#endif
    const std::size_t page = PageSize();
    volatile char *const touch = block;
    for (std::size_t at = 0; at < mapped; at += page)
        touch[at] = 0;
    return block;
}

void PrepareBlocks(CPreparedMemory::Ticket ticket, int delayMs)
{
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    for (int i = 0; i < kSlots; ++i) {
        std::size_t bytes = 0;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (g_slots[i].ticket != ticket || g_slots[i].state == SlotState::Empty)
                continue;
            bytes = g_slots[i].bytes;
        }
        std::size_t mapped = 0;
        void *const block = MapWritten(bytes, mapped);
        std::unique_lock<std::mutex> lock(g_mutex);
        Slot &slot = g_slots[i];
        if (slot.state == SlotState::Abandoned) {
            slot = Slot{};
            lock.unlock();
            if (block)
                munmap(block, mapped);
            continue;
        }
        slot.block = block;
        slot.mapped = mapped;
        slot.state = block ? SlotState::Ready : SlotState::Failed;
    }
}

} // namespace

bool CPreparedMemory::IsActive()
{
    return g_active.load(std::memory_order_relaxed);
}

void CPreparedMemory::SetActive()
{
    // Read while static objects are made: getenv needs nothing of Qt.
    const char *const off = std::getenv("LUMVUE_NO_PREPARED_MEMORY");
    const bool switchedOff = off && *off && std::strcmp(off, "0") != 0;
    g_active.store(!switchedOff, std::memory_order_relaxed);
}

bool CPreparedMemory::SwitchOff()
{
    return g_active.exchange(false);
}

CPreparedMemory::Ticket CPreparedMemory::Prepare(std::size_t bytes, int count)
{
    if (!IsActive() || bytes == 0 || count <= 0)
        return 0;
    Ticket ticket = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        int free = 0;
        for (const Slot &slot : g_slots)
            free += slot.state == SlotState::Empty;
        if (free < count)
            return 0;
        ticket = ++g_lastTicket;
        for (int i = 0, left = count; i < kSlots && left > 0; ++i) {
            if (g_slots[i].state != SlotState::Empty)
                continue;
            g_slots[i] = Slot{SlotState::Preparing, ticket, nullptr, bytes, 0, {}};
            --left;
        }
    }
    try {
        std::thread(PrepareBlocks, ticket, g_preparationDelayMs.load()).detach();
    } catch (const std::system_error &) {
        Withdraw(ticket);
        return 0;
    }
    return ticket;
}

CPreparedMemory::State CPreparedMemory::StateOf(Ticket ticket)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    State state = State::None;
    for (const Slot &slot : g_slots) {
        if (ticket == 0 || slot.ticket != ticket || slot.state == SlotState::Abandoned)
            continue;
        if (slot.state == SlotState::Failed)
            return State::Failed;
        if (slot.state == SlotState::Preparing)
            state = State::Preparing;
        else if (state == State::None)
            state = State::Ready;
    }
    return state;
}

int CPreparedMemory::Offer(Ticket ticket)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    int offered = 0;
    for (Slot &slot : g_slots) {
        if (ticket == 0 || slot.ticket != ticket || slot.state != SlotState::Ready)
            continue;
        slot.state = SlotState::Offered;
        slot.offeredTo = pthread_self();
        ++offered;
    }
    g_offered.fetch_add(offered);
    return offered;
}

int CPreparedMemory::Withdraw(Ticket ticket)
{
    if (ticket == 0)
        return 0;
    struct Unmap
    {
        void *block;
        std::size_t mapped;
    } unmap[kSlots];
    int nUnmap = 0;
    int taken = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (Slot &slot : g_slots) {
            if (slot.ticket != ticket)
                continue;
            switch (slot.state) {
            case SlotState::Preparing:
                slot.state = SlotState::Abandoned; // the helper unmaps it
                break;
            case SlotState::Offered:
                g_offered.fetch_sub(1);
                [[fallthrough]];
            case SlotState::Ready:
                unmap[nUnmap++] = {slot.block, slot.mapped};
                slot = Slot{};
                break;
            case SlotState::Failed:
                slot = Slot{};
                break;
            case SlotState::Taken:
                // Its owner deletes it.
                slot.ticket = 0;
                ++taken;
                break;
            case SlotState::Empty:
            case SlotState::Abandoned:
                break;
            }
        }
    }
    for (int i = 0; i < nUnmap; ++i)
        munmap(unmap[i].block, unmap[i].mapped);
    return taken;
}

void *CPreparedMemory::Take(std::size_t bytes) noexcept
{
    if (g_offered.load(std::memory_order_relaxed) == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (Slot &slot : g_slots) {
        if (slot.state != SlotState::Offered || slot.bytes != bytes || !pthread_equal(slot.offeredTo, pthread_self()))
            continue;
        slot.state = SlotState::Taken;
        g_offered.fetch_sub(1);
        g_taken.fetch_add(1);
        g_takenSinceStart.fetch_add(1);
        return slot.block;
    }
    return nullptr;
}

bool CPreparedMemory::Give(void *p) noexcept
{
    // Ours are 2 MB aligned; what malloc hands out rarely is.
    if (g_taken.load(std::memory_order_relaxed) == 0 || reinterpret_cast<std::uintptr_t>(p) % kAlignment != 0)
        return false;
    void *block = nullptr;
    std::size_t mapped = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (Slot &slot : g_slots) {
            if (slot.state != SlotState::Taken || slot.block != p)
                continue;
            block = slot.block;
            mapped = slot.mapped;
            slot = Slot{};
            g_taken.fetch_sub(1);
            break;
        }
    }
    if (!block)
        return false;
    // A block of huge pages is unmapped in well under a millisecond.
    munmap(block, mapped);
    return true;
}

int CPreparedMemory::TakenCount()
{
    return g_takenSinceStart.load();
}

int CPreparedMemory::HeldCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    int held = 0;
    for (const Slot &slot : g_slots)
        held += slot.state != SlotState::Empty;
    return held;
}

void CPreparedMemory::SetPreparationDelay(int ms)
{
    g_preparationDelayMs = ms;
}
