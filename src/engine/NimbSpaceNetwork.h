#pragma once

/** The eight-line feedback delay network at the heart of the Refined room:
    its lines and the per-line state, laid out for SIMD lanes. */
struct NimbSpaceNetwork
{
    static constexpr int lines = 8;
    static constexpr int guardBefore = 1, guardAfter = 2; // the cubic read's reach around a sample

    /** Line i's ring is the `size` samples from store + i x stride, framed by
        guards that mirror its other end: ring[-1] = ring[size - 1],
        ring[size] = ring[0], ring[size + 1] = ring[1]. The lines have one
        length and are written together, so they share the write index. */
    float* store = nullptr;
    int stride = 0;
    int size = 0;
    int index = 0; // the next write

    alignas (16) double baseDelay[lines] {}; // samples, before the size scale
    alignas (16) double phaseStep[lines] {};
    alignas (16) double phase[lines] {};     // slow delay modulation, 0..1
    alignas (16) float lowPass[lines] {};
    alignas (16) float dcIn[lines] {};
    alignas (16) float dcOut[lines] {};

    double decayPerSample = 0.0;    // ln of the feedback gain per sample of delay
    float dampingCoefficient = 0.0f;

    /** One sample: reads the eight lines, adds their taps to the output pair
        and writes the feedback with the diffused input. One build per
        instruction set (NimbSimd); they agree within the accuracy contract. */
    using Kernel = void (*) (NimbSpaceNetwork&, const float (&diffused)[2], double sizeScale, float& sumL, float& sumR) noexcept;
};
