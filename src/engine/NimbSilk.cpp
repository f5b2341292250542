/*
 * Runs a stereo shimmer loop. Each tick high-passes the input plus a soft-clipped copy of the last
 * loop output, softens it through four one-pole low-passes and pitch-shifts both channels. It then
 * diffuses each channel through four all-passes and low-passes it twice, and the result is both
 * the wet signal and the next feedback. prepare sizes the buffers and smoothers and must come
 * before tick; begin sets the smoothed targets, and tick takes one step of each ramp per sample.
 * Coefficients are cached against the last smoothed values, so they are rebuilt only while a ramp
 * moves.
 */
#include "NimbSilk.h"
#include "NimbShimmer.h"
#include "dsp/NimbFinite.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns NaN and infinities into silence so a broken input or modulation sample cannot reach the
// feedback loop.
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace

void NimbSilk::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    pitch.prepare (sampleRate);

    static constexpr double times[] = { 0.0113, 0.0179, 0.0299, 0.0431 };
    for (size_t k = 0; k < 4; ++k)
    {
        // The right channel's diffusers are 1.1 ms longer, so the two sides decorrelate.
        allPasses[0][k].buffer.assign ((size_t) std::floor (sampleRate * times[k]) + 1, 0.0f);
        allPasses[1][k].buffer.assign ((size_t) std::floor (sampleRate * (times[k] + 0.0011)) + 1, 0.0f);
    }

    // All six ramps last 0.15 s, for example 7200 steps at 48 kHz.
    const int steps = (int) std::floor (0.15 * sampleRate);
    NimbSmoother* smoothers[] = { &amount, &feedback, &damping, &ratio, &silk, &lowCut };
    const float initial[] = { 0.0f, 0.35f, 6500.0f, 2.0f, 0.65f, 240.0f };
    for (size_t i = 0; i < 6; ++i)
    {
        smoothers[i]->reset (steps);
        smoothers[i]->setCurrentAndTargetValue (initial[i]);
    }
    // -1 never matches a real smoothed value, so the first tick rebuilds all three coefficients.
    lastDamping = lastRatio = lastSilk = lastLowCut = -1.0f;
    idleGate.prepare (sampleRate, 1.0);

    reset();
}

void NimbSilk::reset()
{
    clearLoop();
    idleGate.reset();
}

void NimbSilk::clearLoop() noexcept
{
    pitch.reset();
    for (auto& channel : allPasses)
        for (auto& a : channel)
            a.clear();
    previousIn = previousOut = feedbackValue = {};
    pre = {};
    post = {};
}

void NimbSilk::begin (float newAmount, float newFeedback, float newDamping, int interval, float newSilk, float newLowCut)
{
    // A loop state that has turned non-finite (an overflow upstream, or in
    // the pitch shifter's frames) would never recover: start afresh.
    if (! NimbFinite::allIn (previousIn, previousOut, feedbackValue, pre[0], pre[1], post[0], post[1]))
        reset();

    // A broken value keeps the previous target.
    NimbFinite::setTargetIfFinite (amount, newAmount);
    // The loop is only guaranteed to die away below 70 % feedback.
    if (std::isfinite (newFeedback))
        feedback.setTargetValue (std::clamp (newFeedback, 0.0f, 0.7f));
    NimbFinite::setTargetIfFinite (damping, newDamping);
    ratio.setTargetValue (NimbShimmer::intervalRatio (interval));
    NimbFinite::setTargetIfFinite (silk, newSilk);
    NimbFinite::setTargetIfFinite (lowCut, newLowCut);
}

void NimbSilk::updateCoefficients (float d, float p, float s, float l) noexcept
{
    const auto sr = (float) sampleRate;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    if (l != lastLowCut)
    {
        lastLowCut = l;
        // One-pole high-pass pole; for example, 240 Hz at 48 kHz gives exp(-0.0314), about 0.969.
        lowCutCoefficient = std::exp (-twoPi * l / sr);
    }
    // Example: damping 6500 Hz, silk 0.65 and ratio 2 at 48 kHz give min(4569, 7680), so the pre
    // filter sits near 4569 Hz; at ratio 4 the 3840 Hz cap wins instead.
    if (d != lastDamping || p != lastRatio || s != lastSilk)
    {
        // Silk softens the upper harmonics before the shift; 0.32 x sr / ratio
        // keeps the shifted spectrum clear of the top of the band.
        preCoefficient = 1.0f - std::exp (-twoPi * std::min (d / (1.0f + 0.65f * s), 0.32f * sr / p) / sr);
    }
    if (d != lastDamping)
        postCoefficient = 1.0f - std::exp (-twoPi * std::min (0.8f * d, 7500.0f) / sr);
    // The last values are stored only after all three tests, because the post test above still
    // needs the old damping.
    lastDamping = d;
    lastRatio = p;
    lastSilk = s;
}

void NimbSilk::tick (float& left, float& right, float modulation)
{
    const float a = amount.getNextValue();
    const float g = feedback.getNextValue();
    const float p = ratio.getNextValue();
    const float s = silk.getNextValue();
    const float d = damping.getNextValue();
    const float l = lowCut.getNextValue();
    const float in[2] = { finiteOrZero (left), finiteOrZero (right) };
    const float mixAmount = std::clamp (a + finiteOrZero (modulation), 0.0f, 1.0f);

    // At a mix amount of 0 the output below is exactly the input.
    if (idleGate.skip (mixAmount == 0.0f, [this] { clearLoop(); }))
    {
        left = in[0];
        right = in[1];
        return;
    }

    updateCoefficients (d, p, s, l);
    float pitched[2];
    for (size_t c = 0; c < 2; ++c)
    {
        // tanh bounds the old loop output to 1 and g is at most 0.7, so the feedback term stays
        // below 0.6 in size.
        const float x = in[c] + 0.85f * g * std::tanh (feedbackValue[c]);
        const float y = (x - previousIn[c]) + lowCutCoefficient * previousOut[c];
        previousIn[c] = x;
        previousOut[c] = y;
        float z = y;
        for (auto& state : pre[c])
        {
            state += preCoefficient * (z - state);
            z = state;
        }
        pitched[c] = z;
    }

    pitch.tick (pitched[0], pitched[1], p);

    // The all-pass gain runs from 0.45 at silk 0 to 0.63 at silk 1.
    const float gain = 0.45f + 0.18f * s;
    float loop[2];
    for (size_t c = 0; c < 2; ++c)
    {
        float y = pitched[c];
        for (auto& ap : allPasses[c])
            y = ap.process (y, gain);
        post[c][0] += postCoefficient * (y - post[c][0]);
        post[c][1] += postCoefficient * (post[c][0] - post[c][1]);
        loop[c] = post[c][1];
        feedbackValue[c] = loop[c];
    }

    // The dry path drops by up to 12 % while the loop is added at 0.7 times the mix amount.
    left = in[0] * (1.0f - 0.12f * mixAmount) + 0.7f * mixAmount * loop[0];
    right = in[1] * (1.0f - 0.12f * mixAmount) + 0.7f * mixAmount * loop[1];
}

void NimbSilk::settle() noexcept { nimbSettle (amount, feedback, damping, ratio, silk, lowCut); }
