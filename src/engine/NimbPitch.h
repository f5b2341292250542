#pragma once

#include <juce_dsp/juce_dsp.h>
#include <array>

/** Phase-vocoder pitch shifter (4096-point FFT, 512-sample hop) used by Silk.

    Every buffer is a fixed-size member, so the shifter lives inside the engine
    object; only the constructor allocates (the FFT's tables). tick never
    allocates: the framework's real-only transforms work in stack scratch space
    at this size. */
class NimbPitch
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int size = 1 << fftOrder; // 4096
    static constexpr int hop = 512;
    static constexpr int bins = size / 2 + 1;  // 2049

    NimbPitch();
    void prepare (double sampleRate);
    void reset();
    /** Writes the inputs into the shifter and replaces them with its output. */
    void tick (float& left, float& right, float ratio);

private:
    struct Channel
    {
        std::array<float, size> input {};
        std::array<float, 2 * size> output {};
        std::array<float, bins> analysisPhase {};
        std::array<float, bins> synthesisPhase {};
    };

    void processFrame (Channel& channel, float ratio) noexcept;

    juce::dsp::FFT fft { fftOrder };
    std::array<float, size> window {};
    std::array<float, size> synthesisWindow {}; // window / 3, the overlap-add normalisation folded in
    std::array<float, 2 * size> work {};
    std::array<float, bins> magnitude {};
    std::array<float, bins> frequency {};
    std::array<Channel, 2> channels;
    int inputIndex = 0, outputIndex = 0, hopCounter = 0;
};
