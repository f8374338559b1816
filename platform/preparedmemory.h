#pragma once

#include <cstddef>
#include <cstdint>

// Large blocks of memory made ready on a helper thread, for code that will
// ask for them through operator new.
//
// A program that grows a large buffer (Scintilla's text and style buffers of
// a display of a hundred megabytes) copies it into fresh memory each time, and
// most of that time is the kernel handing out and clearing the fresh pages. A
// helper thread maps blocks of the size the buffers will grow to and writes
// every page of them first; just before the growth the owner offers them, and
// operator new hands out an offered block for a request of exactly its size.
// A block is given back to the system (munmap) when it is deleted, or when its
// preparation is given up before anyone took it: no memory stays beyond what
// the buffers hold.
//
// operator new and delete are replaced only in executables that link
// preparednew.cpp (target lumvue_prepared_new); elsewhere IsActive() is false,
// Prepare() does nothing and memory is what it always was. The same holds in
// a program started with LUMVUE_NO_PREPARED_MEMORY set (to anything but empty
// or 0), and after SwitchOff().
class CPreparedMemory
{
public:
    using Ticket = std::uint64_t; // 0: none

    enum class State { None, Preparing, Ready, Failed };

    // Whether blocks are prepared and offered: the replacement of operator
    // new is linked, the environment did not turn it off, and it was not
    // switched off since.
    static bool IsActive();
    // Called once by the replacement of operator new: on, unless the
    // environment variable LUMVUE_NO_PREPARED_MEMORY is set to anything but
    // empty or 0. (Tests call it again to turn it back on.)
    static void SetActive();
    // Off for the rest of the run: Prepare() gives nothing. Blocks already
    // taken are still given back when deleted. Whether it was on.
    static bool SwitchOff();

    // Blocks are 2 MB aligned; sizes are best a multiple of this.
    static constexpr std::size_t kAlignment = std::size_t(2) << 20;

    // Starts preparing count blocks of bytes each on a helper thread. 0 when
    // inactive or when too many blocks are held already.
    static Ticket Prepare(std::size_t bytes, int count);
    static State StateOf(Ticket ticket);
    // Offers the ticket's ready blocks to operator new on this thread, until
    // Withdraw. The number offered.
    static int Offer(Ticket ticket);
    // Gives back every block of the ticket that nobody took (also one still
    // being prepared, once the helper is done with it). The number taken.
    static int Withdraw(Ticket ticket);

    // For operator new and delete: an offered block of exactly bytes, or
    // null; and whether p was one of ours taken earlier (then it is unmapped).
    static void *Take(std::size_t bytes) noexcept;
    static bool Give(void *p) noexcept;

    // For tests and benchmarks: blocks handed out since the start, and
    // blocks held now (being prepared, ready, offered or taken and not yet
    // deleted).
    static int TakenCount();
    static int HeldCount();
    // Makes each preparation take at least this long (tests: text that waits).
    static void SetPreparationDelay(int ms);
};
