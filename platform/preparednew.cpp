// The program's operator new and delete: as the C++ library's, except that a
// request of exactly the size of a block CPreparedMemory offers gets that
// block, and deleting one of those gives it back to the system. Linked only
// into the executables that want it (target lumvue_prepared_new).

#include "platform/preparedmemory.h"

#include <cstdlib>
#include <new>

namespace {

// Tries an offered block of exactly this size first, then malloc. Zero bytes become one so that
// malloc gives a distinct pointer. On failure it calls the installed new handler and retries, or
// throws std::bad_alloc when none is installed.
void *Allocate(std::size_t bytes)
{
    if (void *const block = CPreparedMemory::Take(bytes))
        return block;
    if (bytes == 0)
        bytes = 1;
    for (;;) {
        if (void *const p = std::malloc(bytes))
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

// Aligned requests never take a prepared block. posix_memalign needs an alignment of at least
// sizeof(void *), so smaller ones are raised to it. Failure is handled as in Allocate.
void *AllocateAligned(std::size_t bytes, std::align_val_t alignment)
{
    std::size_t align = static_cast<std::size_t>(alignment);
    if (align < sizeof(void *))
        align = sizeof(void *);
    if (bytes == 0)
        bytes = 1;
    for (;;) {
        void *p = nullptr;
        if (posix_memalign(&p, align, bytes) == 0)
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

// Null does nothing. Give unmaps a block that came from CPreparedMemory; anything else came from
// malloc or posix_memalign, and std::free releases both.
void Free(void *p) noexcept
{
    if (p && !CPreparedMemory::Give(p))
        std::free(p);
}

// Runs during static initialisation of this file, so linking it alone turns prepared memory on.
[[maybe_unused]] const bool g_registered = [] {
    CPreparedMemory::SetActive();
    return true;
}();

} // namespace

void *operator new(std::size_t bytes)
{
    return Allocate(bytes);
}

void *operator new[](std::size_t bytes)
{
    return Allocate(bytes);
}

// Goes through the throwing form, so offered blocks and the new-handler retries still apply; only
// the exception turns into null.
void *operator new(std::size_t bytes, const std::nothrow_t &) noexcept
{
    try {
        return ::operator new(bytes);
    } catch (...) {
        return nullptr;
    }
}

void *operator new[](std::size_t bytes, const std::nothrow_t &) noexcept
{
    try {
        return ::operator new[](bytes);
    } catch (...) {
        return nullptr;
    }
}

void *operator new(std::size_t bytes, std::align_val_t alignment)
{
    return AllocateAligned(bytes, alignment);
}

void *operator new[](std::size_t bytes, std::align_val_t alignment)
{
    return AllocateAligned(bytes, alignment);
}

// Same as the plain nothrow form, for aligned requests.
void *operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    try {
        return ::operator new(bytes, alignment);
    } catch (...) {
        return nullptr;
    }
}

void *operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    try {
        return ::operator new[](bytes, alignment);
    } catch (...) {
        return nullptr;
    }
}

// Every delete form ends in Free. The size and alignment arguments are not needed because Give and
// std::free find the block from the pointer alone.
void operator delete(void *p) noexcept
{
    Free(p);
}

void operator delete[](void *p) noexcept
{
    Free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    Free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    Free(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    Free(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    Free(p);
}

void operator delete(void *p, std::align_val_t) noexcept
{
    Free(p);
}

void operator delete[](void *p, std::align_val_t) noexcept
{
    Free(p);
}

void operator delete(void *p, std::size_t, std::align_val_t) noexcept
{
    Free(p);
}

void operator delete[](void *p, std::size_t, std::align_val_t) noexcept
{
    Free(p);
}

void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
    Free(p);
}

void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
    Free(p);
}
