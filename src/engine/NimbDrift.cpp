#include "NimbDrift.h"
#include "dsp/NimbFastMath.h"
#include "dsp/NimbFinite.h"
#include "dsp/NimbInterpolation.h"

#include <algorithm>
#include <cmath>

namespace
{
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

// Below this the active envelope is inaudible (-80 dB of the delayed signal);
// it is then dropped to 0 so Refined mode returns to an exact bypass instead
// of creeping towards it for ever.
constexpr float envelopeFloor = 1.0e-4f;

// The slowest Drift rate; it bounds the swing so the read stays in the buffer.
constexpr float minimumRate = 0.05f;
constexpr float maximumCents = 30.0f;
constexpr double inverseTwoPi = 1.0 / juce::MathConstants<double>::twoPi;
} // namespace

void NimbDrift::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    baseDelay = 0.07 * sampleRate;
    envelopeCoefficient = (float) (1.0 - std::exp (-1.0 / (0.05 * sampleRate)));
    length = (int) (0.4 * sampleRate) + 4;
    for (auto& b : buffers)
        b.assign ((size_t) length, 0.0f);

    const int steps = (int) std::floor (0.1 * sampleRate);
    NimbSmoother* smoothers[] = { &depth, &rate, &wander, &stereo, &gate };
    const float initial[] = { 0.0f, 0.2f, 0.5f, 0.5f, 0.0f };
    for (size_t i = 0; i < 5; ++i)
    {
        smoothers[i]->reset (steps);
        smoothers[i]->setCurrentAndTargetValue (initial[i]);
    }

    reset();
}

void NimbDrift::reset()
{
    for (auto& b : buffers)
        std::fill (b.begin(), b.end(), 0.0f);
    writeIndex = 0;
    angle = 0.0;
    active = 0.0f;
    delays = {};
    offsets = {};
    primed = false;
}

void NimbDrift::begin (const Settings& s)
{
    // A broken value keeps the previous target: in the read offset it would
    // send the delay read anywhere.
    if (std::isfinite (s.depth))
    {
        depth.setTargetValue (s.depth);
        gate.setTargetValue (s.depth > 0.0f ? 1.0f : 0.0f);
    }
    NimbFinite::setTargetIfFinite (rate, s.rate);
    NimbFinite::setTargetIfFinite (wander, s.wander);
    NimbFinite::setTargetIfFinite (stereo, s.stereo);
}

void NimbDrift::settle() noexcept
{
    nimbSettle (depth, rate, wander, stereo, gate);
    active = gate.getTargetValue();
}

void NimbDrift::advance (float r) noexcept
{
    primed = true;
    writeIndex = writeIndex + 1 >= length ? 0 : writeIndex + 1;
    angle += juce::MathConstants<double>::twoPi * r / sampleRate;
}

void NimbDrift::tick (float& left, float& right, float refined, float modulationCents)
{
    const float d = depth.getNextValue();
    const float r = std::max (rate.getNextValue(), minimumRate);
    const float w = wander.getNextValue();
    const float s = stereo.getNextValue();
    const float g = gate.getNextValue();

    const float cents = std::clamp (d + finiteOrZero (modulationCents), 0.0f, maximumCents);
    const float on = cents > 0.0f ? 1.0f : 0.0f;
    active += envelopeCoefficient * (on - active);
    if (on == 0.0f && active < envelopeFloor)
        active = 0.0f;

    // Original fades with the Depth gate's ramp, Refined with the active
    // envelope, which also follows modulation.
    const float m = g * (1.0f - refined) + active * refined;
    const float in[2] = { finiteOrZero (left), finiteOrZero (right) };
    buffers[0][(size_t) writeIndex] = in[0];
    buffers[1][(size_t) writeIndex] = in[1];

    if (cents == 0.0f && m == 0.0f)
    {
        // At rest the output is the input. The line keeps being written and
        // the angle keeps turning; the offsets cannot move at a slope of 0
        // cents. So a return is exactly what it would have been.
        delays = { baseDelay + offsets[0], baseDelay + offsets[1] };
        advance (r);
        left = in[0];
        right = in[1];
        return;
    }

    // A sine offset of this amplitude at r Hz speeds the read up by at most
    // 2^(cents / 1200): the read moves at most `slope` samples per sample.
    const double slope = std::exp2 ((double) cents / 1200.0) - 1.0;
    const double amplitude = slope * sampleRate / (juce::MathConstants<double>::twoPi * r);

    float delayed[2];
    for (size_t ch = 0; ch < 2; ++ch)
    {
        // The sines in turns, in double precision: the wave is scaled by up to
        // thousands of samples and read to a fraction of one.
        const double turns = (angle + (double) ch * s * 1.7) * inverseTwoPi;
        const double wave = (1.0 - w) * nimbSinTurnsPrecise (turns)
                            + w * (0.6 * nimbSinTurnsPrecise (0.731 * turns) + 0.4 * nimbSinTurnsPrecise (1.213 * turns));
        // The amplitude scales with 1 / rate: followed directly, a slower rate
        // (or a moved stereo angle) would sweep the delay far faster than the
        // depth allows. The offset tracks the movement exactly while it is
        // steady and is otherwise held to the depth's slope.
        const double target = amplitude * wave;
        const double gap = target - offsets[ch];
        offsets[ch] = ! primed || std::abs (gap) <= slope ? target : offsets[ch] + std::copysign (slope, gap);
        delays[ch] = baseDelay + offsets[ch];
        const double position = NimbInterpolation::wrap (writeIndex - delays[ch], length);
        const int j = (int) position;
        const auto t = (float) (position - j);
        const float* b = buffers[ch].data();

        // Original reads linearly, Refined with the Catmull-Rom cubic; in
        // between the two are blended by the character cross-fade.
        if (refined <= 0.0f)
            delayed[ch] = NimbInterpolation::linear (b, length, j, t);
        else if (refined >= 1.0f)
            delayed[ch] = NimbInterpolation::catmullRom (b, length, j, t);
        else
            delayed[ch] = NimbInterpolation::linear (b, length, j, t) * (1.0f - refined)
                          + NimbInterpolation::catmullRom (b, length, j, t) * refined;
    }

    advance (r);

    if (m == 0.0f)
    {
        left = in[0];
        right = in[1];
        return;
    }
    left = in[0] * (1.0f - m) + m * delayed[0];
    right = in[1] * (1.0f - m) + m * delayed[1];
}
