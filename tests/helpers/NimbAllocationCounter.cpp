/*
 * Replaces the global operator new and delete so every heap allocation and free made through them
 * is counted on the calling thread. All the new forms feed allocate or allocateAligned, and all
 * the delete forms feed release. NimbAllocationCounter records the counts when it is built and
 * reports the differences, so nested or overlapping counters each see only what happened since
 * their own construction.
 */
#include "NimbAllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Per thread, so work on other threads never shows up in a counter; the totals are never reset.
thread_local std::size_t allocationCount = 0;
thread_local std::size_t freeCount = 0;

void* allocate (std::size_t size)
{
    ++allocationCount;
    // Requests of size 0 ask malloc for 1 byte, so new(0) still gets a distinct pointer instead of
    // a possible null that would throw.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    ++allocationCount;
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment: 10 bytes at alignment 32
    // become 32.
    if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    // Deleting a null pointer is not counted as a free.
    if (p != nullptr)
        ++freeCount;
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

NimbAllocationCounter::NimbAllocationCounter() : startAllocations (allocationCount), startFrees (freeCount) {}
NimbAllocationCounter::~NimbAllocationCounter() = default;
std::size_t NimbAllocationCounter::allocations() const noexcept { return allocationCount - startAllocations; }
std::size_t NimbAllocationCounter::frees() const noexcept { return freeCount - startFrees; }
