#pragma once

#include <cstdint>

/** 32-bit linear congruential generator (state x 1664525 + 1013904223).
    Each user chooses its seed; `next` steps the state and draws a uniform
    value in [0, 1) from its top 24 bits. */
struct NimbRandom
{
    std::uint32_t state = 1;

    std::uint32_t step() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }

    float next() noexcept { return (float) ((double) (step() >> 8) * (1.0 / 16777216.0)); }
};
