#pragma once

#include "dsp/NimbSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>

/** Original's room: the framework's reverb (eight damped combs in parallel
    and four all-passes in series per channel, the right channel's lines 23
    samples longer at 44.1 kHz), computed in the same order, so its output is
    the framework reverb's to the bit.

    What differs is how. A comb returns what it stored a line length ago, so
    the room's output never depends on input younger than its shortest line:
    the output of a whole chunk of samples (up to the shortest line) is
    computed ahead, each line's cells read and written as contiguous runs and
    the sixteen combs' damping side by side in SIMD lanes; each sample then
    only stores its input and takes its output. The inputs reach the combs
    when the next chunk starts. */
class NimbOriginalRoom
{
public:
    using Parameters = juce::Reverb::Parameters;

    NimbOriginalRoom();

    /** Sizes the lines for the rate and empties them; the smoothed values
        jump to their targets. Allocates. */
    void setSampleRate (double sampleRate);
    /** New targets, glided to over 10 ms. Call between chunks: after expect's
        count of samples has been processed. */
    void setParameters (const Parameters& parameters) noexcept;
    /** Empties the lines; the smoothed values keep going. */
    void reset() noexcept;

    /** The number of process calls before the next setParameters or reset:
        the room computes that far ahead and no further (more calls than
        announced still work, a chunk of one sample at a time). */
    void expect (int calls) noexcept { expected = calls; }

    /** One stereo sample in place. */
    void process (float& left, float& right) noexcept
    {
        if (next == ready)
            prepareChunk();
        const auto t = (size_t) next++;
        input[t] = (left + right) * gain;
        left = wetLeft[t] + left * dryGainAt[t];
        right = wetRight[t] + right * dryGainAt[t];
    }

    static constexpr int numCombs = 16;    // eight per channel, left first
    static constexpr int numAllPasses = 8; // four per channel, left first
    static constexpr int numLines = numCombs + numAllPasses;
    static constexpr int maxChunk = 128;

private:
    void prepareChunk() noexcept;
    void commitCombs() noexcept;
    void repairMirror (size_t line, int start, int count) noexcept;

    /** Each line's cells, followed by a copy of its first maxChunk cells so a
        run of up to maxChunk cells from any position is contiguous (and a
        few cells more for whole SIMD batches). */
    std::vector<float> store;
    std::array<float*, numLines> line {};
    std::array<int, numLines> size {}, position {};
    int shortest = 1;

    int expected = 0, next = 0, ready = 0;
    float gain = 0.015f;
    NimbSmoother damping, feedback, dryGain, wetGain1, wetGain2;

    static constexpr int padded = maxChunk + 4;
    alignas (16) float combLast[numCombs] {};
    alignas (16) float input[padded] {}, dryGainAt[padded] {}, wetLeft[padded] {}, wetRight[padded] {};
    /** Each comb's damped output times the feedback, per sample of the chunk:
        what it stores once the sample's input is known. */
    alignas (16) float feed[numCombs][padded] {};
};
