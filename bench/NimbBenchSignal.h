#pragma once

#include <cmath>
#include <cstdint>

/** The benchmark input shared by Nimb's cases and the peer reverb's: a
    decaying 261.6 Hz note every half second, the same on both channels, so
    fragments, the room and the attack detector are all busy. Sample t of the
    stream at 48 kHz; silent from sample `silentFrom` on. */
struct NimbBenchSignal
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;
    static constexpr int warmUpBlocks = 200; // past the first second, so fragments are sounding

    std::int64_t t = 0;
    std::int64_t silentFrom = INT64_MAX;

    /** Fills one block of each of the two channels. */
    void fill (float* left, float* right, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++t)
        {
            const double seconds = (double) (t % 24000) / rate;
            const auto v = t >= silentFrom
                               ? 0.0f
                               : (float) (0.3 * std::exp (-4.0 * seconds) * std::sin (2.0 * 3.14159265 * 261.6 * (double) t / rate));
            left[i] = v;
            right[i] = v;
        }
    }
};
