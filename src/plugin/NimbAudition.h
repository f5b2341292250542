#pragma once

#include "../engine/dsp/NimbSmoother.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

/** The listening stage after the engine: Bypass to the untouched input, the
    Wet solo switch (applied by the engine) and a level match that learns one
    gain per comparison slot. Also owns the dry copy of each block and the
    input/output meter values. */
class NimbAudition
{
public:
    std::atomic<bool> bypass { false };
    std::atomic<bool> wetSolo { false };
    std::atomic<bool> levelMatch { false };
    std::atomic<bool> hostBypassed { false };
    std::atomic<bool> clip { false };
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> appliedMatch { 0.0f };
    std::atomic<float> learnProgress { 0.0f };
    /** Running maxima: input L, input R, output L, output R (meters exchange them with 0). */
    std::atomic<float> channelPeaks[4] { { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f } };
    std::atomic<int> matchGeneration { 0 };
    /** Learned compensation in dB for slots A and B. */
    std::atomic<float> learned[2] { { 0.0f }, { 0.0f } };

    enum PeakIndex { inputLeft, inputRight, outputLeft, outputRight };

    void prepare (double sampleRate, int maximumBlockSize);

    /** Called once per processed block after the engine. slot 0 = A, above 0 = B. */
    void finish (juce::AudioBuffer<float>& buffer, int slot);

    /** The cleaned input of the current block; the processor fills it. */
    juce::AudioBuffer<float>& dryCopy() noexcept { return dry; }

    /** How many samples one call can handle; longer host blocks are split. */
    int capacity() const noexcept { return dry.getNumSamples(); }

    /** Raises a running maximum without losing a concurrent exchange. */
    static void raisePeak (std::atomic<float>& peak, float value) noexcept;

private:
    void learn (const juce::AudioBuffer<float>& processed, int numChannels, int numSamples, int slotIndex);

    double sampleRate = 48000.0;
    double drySum = 0.0, processedSum = 0.0, learnedFrames = 0.0;
    int lastGeneration = -1;
    bool matchStarts = true; // the first block after prepare starts at the learned gain
    float learnPeak = 0.0f;
    juce::AudioBuffer<float> dry;
    NimbSmoother bypassRamp, matchRamp;
};
