#pragma once

#include <array>

/** Phase-vocoder pitch shifter (4096-point FFT, 512-sample hop) used by Silk.

    The transforms are FFTW's single-precision real plans, shared by every
    shifter in the process and made when the first one is constructed; the
    per-bin atan2 and sin/cos run four bins at a time through SLEEF. The
    constructor allocates (the aligned transform buffers); tick never
    allocates, locks or frees. */
class NimbPitch
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int size = 1 << fftOrder; // 4096
    static constexpr int hop = 512;
    static constexpr int bins = size / 2 + 1;  // 2049

    NimbPitch();
    ~NimbPitch();
    NimbPitch (const NimbPitch&) = delete;
    NimbPitch& operator= (const NimbPitch&) = delete;

    void prepare (double sampleRate);
    void reset();
    /** Writes the inputs into the shifter and replaces them with its output. */
    void tick (float& left, float& right, float ratio);

private:
    // Bins rounded up to whole groups of four for the vector loops.
    static constexpr int paddedBins = (bins + 3) & ~3;

    struct Channel
    {
        std::array<float, size> input {};
        std::array<float, 2 * size> output {};
        std::array<float, paddedBins> analysisPhase {};
        std::array<float, paddedBins> synthesisPhase {};
    };

    void processFrame (Channel& channel, float ratio) noexcept;

    std::array<float, size> window {};
    std::array<float, size> synthesisWindow {}; // window / (3 x 4096): overlap-add and inverse-transform scaling
    alignas (16) std::array<float, paddedBins> phase {};
    alignas (16) std::array<float, paddedBins> magnitude {};
    alignas (16) std::array<float, paddedBins> frequency {};
    float* frame = nullptr;    // size floats, FFTW-aligned: the windowed frame and the inverse's output
    float* spectrum = nullptr; // 2 x paddedBins floats, FFTW-aligned: (re, im) per bin
    std::array<Channel, 2> channels;
    int inputIndex = 0, outputIndex = 0, hopCounter = 0;
};
