#pragma once

#include <juce_dsp/juce_dsp.h>
#include <array>

/** The phase-vocoder pitch shifter written straight from its formulas: the
    framework's portable FFT and the standard library's atan2, sin and cos.
    The reference the optimised NimbPitch is measured against. */
class NimbPitchReference
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int size = 1 << fftOrder; // 4096
    static constexpr int hop = 512;
    static constexpr int bins = size / 2 + 1;  // 2049

    NimbPitchReference();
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
