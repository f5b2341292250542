#pragma once

#include "dsp/NimbSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>

/** Original's room: the framework's reverb (eight damped combs in parallel
    and four all-passes in series per channel, the right channel's lines 23
    samples longer at 44.1 kHz), computed in the same order, so its output is
    the framework reverb's to the bit. What differs is how: one sample at a
    time without a call per sample into a block loop, the sixteen combs'
    damping and feedback side by side in SIMD lanes, and no division per line
    to wrap its position. */
class NimbOriginalRoom
{
public:
    using Parameters = juce::Reverb::Parameters;

    NimbOriginalRoom();

    /** Sizes the lines for the rate and empties them; the smoothed values
        jump to their targets. Allocates. */
    void setSampleRate (double sampleRate);
    /** New targets, glided to over 10 ms. */
    void setParameters (const Parameters& parameters) noexcept;
    /** Empties the lines; the smoothed values keep going. */
    void reset() noexcept;
    /** One stereo sample in place. */
    void process (float& left, float& right) noexcept;

    static constexpr int numCombs = 16;   // eight per channel, left first
    static constexpr int numAllPasses = 8; // four per channel, left first
    static constexpr int numLines = numCombs + numAllPasses;

private:
    void wrapPositions() noexcept;

    std::vector<float> store;
    std::array<int, numLines> start {}, size {}, position {};
    /** Each line's current cell is at[line][step]: the lines move together,
        so their positions are brought back into range (wrapPositions) only
        when the next one of them reaches its end, after `untilWrap` steps. */
    std::array<float*, numLines> at {};
    int step = 0, untilWrap = 1;

    alignas (16) float combLast[numCombs] {};
    float gain = 0.015f;
    NimbSmoother damping, feedback, dryGain, wetGain1, wetGain2;
};
