#pragma once

#include <algorithm>
#include <vector>

/** A Schroeder all-pass whose delay equals its buffer length, as the shimmer
    diffusers use it. */
struct NimbAllPass
{
    std::vector<float> buffer;
    int index = 0;

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        index = 0;
    }

    float process (float input, float gain) noexcept
    {
        auto& cell = buffer[(size_t) index];
        const float out = cell - gain * input;
        cell = input + gain * out;
        if (++index >= (int) buffer.size())
            index = 0;
        return out;
    }
};
