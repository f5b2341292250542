#include "NimbShimmer.h"
#include "dsp/NimbFastMath.h"
#include "dsp/NimbFinite.h"
#include "dsp/NimbInterpolation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float allPassGain = 0.55f;

inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace

float NimbShimmer::intervalRatio (int interval) noexcept
{
    static constexpr float ratios[] = { 1.4983070768766815f, 2.0f, 2.9966141537533639f }; // 2^(7/12), 2, 2^(19/12)
    return ratios[std::clamp (interval, 0, 2)];
}

void NimbShimmer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    window = 0.16 * sampleRate;
    length = (int) (0.25 * sampleRate) + 4;
    for (auto& s : shifter)
        s.assign ((size_t) length, 0.0f);

    static constexpr double leftTimes[] = { 0.0137, 0.0191, 0.0293, 0.0371 };
    static constexpr double rightTimes[] = { 0.0150, 0.0204, 0.0306, 0.0384 };
    for (size_t k = 0; k < 4; ++k)
    {
        allPasses[0][k].buffer.assign ((size_t) std::max (1, (int) (sampleRate * leftTimes[k])), 0.0f);
        allPasses[1][k].buffer.assign ((size_t) std::max (1, (int) (sampleRate * rightTimes[k])), 0.0f);
    }

    const int steps = (int) std::floor (0.08 * sampleRate);
    amount.reset (steps);
    feedback.reset (steps);
    damping.reset (steps);
    ratio.reset (steps);
    amount.setCurrentAndTargetValue (0.0f);
    feedback.setCurrentAndTargetValue (0.35f);
    damping.setCurrentAndTargetValue (6500.0f);
    ratio.setCurrentAndTargetValue (2.0f);
    lastPreDamping = lastPreRatio = lastPostDamping = -1.0f;
    idleGate.prepare (sampleRate, 1.0);

    reset();
}

void NimbShimmer::reset()
{
    clearLoop();
    idleGate.reset();
}

void NimbShimmer::clearLoop() noexcept
{
    for (auto& s : shifter)
        std::fill (s.begin(), s.end(), 0.0f);
    for (auto& channel : allPasses)
        for (auto& a : channel)
            a.clear();
    writeIndex = 0;
    phase = 0.0;
    feedbackValue = pre1 = pre2 = post1 = post2 = {};
}

void NimbShimmer::begin (const Settings& s)
{
    // A loop state that has turned non-finite would never recover: start afresh.
    if (! NimbFinite::allIn (feedbackValue, pre1, pre2, post1, post2))
        reset();

    // A broken value keeps the previous target.
    NimbFinite::setTargetIfFinite (amount, s.amount);
    // The loop is only guaranteed to die away below 70 % feedback.
    if (std::isfinite (s.feedback))
        feedback.setTargetValue (std::clamp (s.feedback, 0.0f, 0.7f));
    NimbFinite::setTargetIfFinite (damping, s.damping);
    ratio.setTargetValue (intervalRatio (s.interval));
}

float NimbShimmer::preShiftCoefficient (float d, float p) noexcept
{
    if (d != lastPreDamping || p != lastPreRatio)
    {
        lastPreDamping = d;
        lastPreRatio = p;
        // Keep the shifted signal below 0.4 x sr: the cutoff is bounded by 0.4 x sr / ratio.
        const auto sr = (float) sampleRate;
        cachedPre = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * std::min (d, 0.4f * sr / p) / sr);
    }
    return cachedPre;
}

float NimbShimmer::postCoefficient (float d) noexcept
{
    if (d != lastPostDamping)
    {
        lastPostDamping = d;
        const auto sr = (float) sampleRate;
        cachedPost = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * std::min (0.65f * d, 5000.0f) / sr);
    }
    return cachedPost;
}

void NimbShimmer::tick (float& left, float& right)
{
    const float a = amount.getNextValue();
    const float g = feedback.getNextValue();
    const float p = ratio.getNextValue();
    const float d = damping.getNextValue();
    float* io[2] = { &left, &right };
    float in[2] = { finiteOrZero (left), finiteOrZero (right) };

    // At amount 0 the output below is exactly the input.
    if (idleGate.skip (a == 0.0f, [this] { clearLoop(); }))
    {
        left = in[0];
        right = in[1];
        return;
    }

    const float c1 = preShiftCoefficient (d, p);

    for (size_t c = 0; c < 2; ++c)
    {
        const float x = in[c] + g * nimbTanh (feedbackValue[c]);
        pre1[c] += c1 * (x - pre1[c]);
        pre2[c] += c1 * (pre1[c] - pre2[c]);
        shifter[c][(size_t) writeIndex] = pre2[c];
    }

    // Four taps a quarter window apart, each faded by a raised cosine; the
    // weights sum to 1 so the crossfades never dip. The taps' cosines are a
    // quarter turn apart: cos, -sin, -cos and sin of the first tap's angle,
    // so one sine and one cosine serve all four.
    const double angle = juce::MathConstants<double>::twoPi * phase;
    const double cosine = std::cos (angle), sine = std::sin (angle);
    const double tapCosines[4] = { cosine, -sine, -cosine, sine };
    float shifted[2] = { 0.0f, 0.0f };
    for (int k = 0; k < 4; ++k)
    {
        double tapPhase = phase + 0.25 * k;
        tapPhase -= std::floor (tapPhase);
        const auto weight = (float) (0.5 * (0.5 - 0.5 * tapCosines[k]));
        const double position = NimbInterpolation::wrap ((writeIndex - 2) - window * (1.0 - tapPhase), length);
        const int j = (int) position;
        const auto t = (float) (position - j);
        const int next = j + 1 >= length ? 0 : j + 1;
        for (size_t c = 0; c < 2; ++c)
        {
            const auto& b = shifter[c];
            shifted[c] += weight * (b[(size_t) j] * (1.0f - t) + b[(size_t) next] * t);
        }
    }

    const float c2 = postCoefficient (d);
    float loop[2];
    for (size_t c = 0; c < 2; ++c)
    {
        float y = shifted[c];
        for (auto& ap : allPasses[c])
            y = ap.process (y, allPassGain);
        post1[c] += c2 * (y - post1[c]);
        post2[c] += c2 * (post1[c] - post2[c]);
        loop[c] = post2[c];
        feedbackValue[c] = loop[c];
    }

    writeIndex = writeIndex + 1 >= length ? 0 : writeIndex + 1;
    // The taps move p times as fast as the write head: pitch up by the ratio.
    phase += (p - 1.0) / window;
    phase -= std::floor (phase);

    for (size_t c = 0; c < 2; ++c)
        *io[c] = in[c] * (1.0f - 0.15f * a) + 0.5f * a * loop[c];
}

void NimbShimmer::settle() noexcept { nimbSettle (amount, feedback, damping, ratio); }
