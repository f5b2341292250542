#include "NimbOriginalRoom.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>

namespace
{
// Line lengths in samples at 44.1 kHz; the right channel's are longer by the spread.
constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] = { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;

using Lanes = xsimd::batch<float>;
static_assert (NimbOriginalRoom::numCombs % Lanes::size == 0, "the combs fill whole batches");

/** Adding and taking away 0.1 rounds a value too small for a float's
    denormal range to zero, as the framework reverb does on x86. */
template <typename T>
inline T undenormalise (T x) noexcept
{
    x += T (0.1f);
    x -= T (0.1f);
    return x;
}
} // namespace

NimbOriginalRoom::NimbOriginalRoom()
{
    setParameters ({});
    setSampleRate (44100.0);
}

void NimbOriginalRoom::setSampleRate (double sampleRate)
{
    const int intSampleRate = (int) sampleRate;
    auto length = [intSampleRate] (int tuning) { return std::max (1, (intSampleRate * tuning) / 44100); };
    for (int i = 0; i < 8; ++i)
    {
        size[(size_t) i] = length (combTunings[i]);
        size[(size_t) (8 + i)] = length (combTunings[i] + stereoSpread);
    }
    for (int i = 0; i < 4; ++i)
    {
        size[(size_t) (numCombs + i)] = length (allPassTunings[i]);
        size[(size_t) (numCombs + 4 + i)] = length (allPassTunings[i] + stereoSpread);
    }

    int total = 0;
    for (size_t j = 0; j < (size_t) numLines; ++j)
    {
        start[j] = total;
        total += size[j];
    }
    store.assign ((size_t) total, 0.0f);
    reset();

    constexpr double smoothTime = 0.01;
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, smoothTime);
}

void NimbOriginalRoom::setParameters (const Parameters& p) noexcept
{
    constexpr float wetScaleFactor = 3.0f, dryScaleFactor = 2.0f;
    const float wet = p.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (p.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));

    const bool frozen = p.freezeMode >= 0.5f;
    gain = frozen ? 0.0f : 0.015f;
    constexpr float roomScaleFactor = 0.28f, roomOffset = 0.7f, dampScaleFactor = 0.4f;
    damping.setTargetValue (frozen ? 0.0f : p.damping * dampScaleFactor);
    feedback.setTargetValue (frozen ? 1.0f : p.roomSize * roomScaleFactor + roomOffset);
}

void NimbOriginalRoom::reset() noexcept
{
    std::fill (store.begin(), store.end(), 0.0f);
    std::fill (std::begin (combLast), std::end (combLast), 0.0f);
    position.fill (0);
    step = 0;
    wrapPositions();
}

void NimbOriginalRoom::wrapPositions() noexcept
{
    untilWrap = size[0];
    for (size_t j = 0; j < (size_t) numLines; ++j)
    {
        position[j] += step;
        if (position[j] == size[j])
            position[j] = 0;
        at[j] = store.data() + start[j] + position[j];
        untilWrap = std::min (untilWrap, size[j] - position[j]);
    }
    step = 0;
}

void NimbOriginalRoom::process (float& left, float& right) noexcept
{
    const float input = (left + right) * gain;
    const float damp = damping.getNextValue();
    const float feedbackLevel = feedback.getNextValue();

    // Each comb returns what it stored a line length ago and stores the
    // input plus that output, low-passed, times the feedback.
    alignas (16) float out[numCombs], stored[numCombs];
    for (int j = 0; j < numCombs; ++j)
        out[j] = at[(size_t) j][step];

    const Lanes keep (damp), pass (1.0f - damp), fb (feedbackLevel), in (input);
    for (int j = 0; j < numCombs; j += (int) Lanes::size)
    {
        auto last = Lanes::load_aligned (out + j) * pass + Lanes::load_aligned (combLast + j) * keep;
        last = undenormalise (last);
        undenormalise (in + last * fb).store_aligned (stored + j);
        last.store_aligned (combLast + j);
    }
    for (int j = 0; j < numCombs; ++j)
        at[(size_t) j][step] = stored[j];

    // Summed in the framework's order, from zero, so every rounding is the same.
    float outL = 0.0f, outR = 0.0f;
    for (int j = 0; j < 8; ++j)
        outL += out[j];
    for (int j = 8; j < 16; ++j)
        outR += out[j];

    auto allPass = [this] (int line, float x) noexcept
    {
        float& cell = at[(size_t) line][step];
        const float buffered = cell;
        cell = undenormalise (x + buffered * 0.5f);
        return buffered - x;
    };
    for (int j = 0; j < 4; ++j)
    {
        outL = allPass (numCombs + j, outL);
        outR = allPass (numCombs + 4 + j, outR);
    }

    if (++step == untilWrap)
        wrapPositions();

    const float dry = dryGain.getNextValue();
    const float wet1 = wetGain1.getNextValue();
    const float wet2 = wetGain2.getNextValue();
    const float inL = left, inR = right;
    left = outL * wet1 + outR * wet2 + inL * dry;
    right = outR * wet1 + outL * wet2 + inR * dry;
}
