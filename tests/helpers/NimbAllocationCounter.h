#pragma once

#include <cstddef>

/** Counts heap allocations and frees made on the calling thread while a
    scope is alive, through the test binary's replaced operator new/delete. */
class NimbAllocationCounter
{
public:
    NimbAllocationCounter();
    ~NimbAllocationCounter();

    std::size_t allocations() const noexcept;
    std::size_t frees() const noexcept;

    NimbAllocationCounter (const NimbAllocationCounter&) = delete;
    NimbAllocationCounter& operator= (const NimbAllocationCounter&) = delete;

private:
    std::size_t startAllocations, startFrees;
};
