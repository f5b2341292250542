#include "NimbFinalEffects.h"
#include "NimbRhythm.h"
#include "dsp/NimbFastMath.h"
#include "dsp/NimbFinite.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr float piF = juce::MathConstants<float>::pi;
constexpr float twoPiF = juce::MathConstants<float>::twoPi;

/** A settings value held to its parameter range; a non-finite one falls back
    to the parameter's default so a bad record cannot poison the filters. */
inline float held (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
}

inline float cleanSample (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace

void NimbFinalEffects::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    lineLength = (int) (12.0 * sampleRate) + 4;
    lineLeft.assign ((size_t) lineLength, 0.0f);
    lineRight.assign ((size_t) lineLength, 0.0f);

    const std::pair<NimbSmoother*, float> initial[] = {
        { &filterOnFade, 0.0f }, { &echoOnFade, 0.0f }, { &panOnFade, 0.0f },
        { &cutoff, 8000.0f }, { &resonance, 0.7f }, { &filterDepth, 0.0f }, { &filterRate, 0.2f },
        { &echoFeedback, 0.35f }, { &echoDamping, 4000.0f },
        { &echoMix, 0.25f }, { &pingPong, 1.0f }, { &panRate, 0.2f }, { &panDepth, 0.7f },
        { &filterType, 0.0f }, { &panShape, 0.0f },
    };
    for (auto& [smoother, value] : initial)
    {
        smoother->reset (sampleRate, 0.05);
        smoother->setCurrentAndTargetValue (value);
    }
    echoDelay.reset (sampleRate, 0.05);
    echoDelay.setCurrentAndTargetValue (0.375 * sampleRate);
    echoGlide = echoDelay.getCurrentValue();
    echoGlideStep = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));
    echoJumpStep = (float) (1.0 / std::max (0.05 * sampleRate, 1.0));
    echoJump = 1.0f;
    tanFrequency = dampingHz = -1.0f; // computed afresh at the new rate

    reset();
}

void NimbFinalEffects::reset()
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    writeIndex = 0;
    filterPhase = panPhase = 0.0;
    filterCorrection = panCorrection = 0.0;
    for (int c = 0; c < 2; ++c)
        s1[c] = s2[c] = 0.0f;
    echoLeft = echoRight = 0.0f;
    silentWrites = lineLength;
    lastFilterFrequency = 0.0f;
}

void NimbFinalEffects::begin (const Settings& s, double bpm, double ppq, bool isPlaying)
{
    // The filter and echo loops keep a non-finite state (an overflow of a
    // huge input) for good: start afresh.
    if (! NimbFinite::all (s1[0], s1[1], s2[0], s2[1], echoLeft, echoRight))
        reset();

    if (! std::isfinite (bpm))
        bpm = 120.0;

    if (! s.filterSync) filterCorrection = 0.0;
    if (! s.panSync) panCorrection = 0.0;

    filterOnFade.setTargetValue (s.filterOn ? 1.0f : 0.0f);
    echoOnFade.setTargetValue (s.echoOn ? 1.0f : 0.0f);
    panOnFade.setTargetValue (s.panOn ? 1.0f : 0.0f);
    cutoff.setTargetValue (held (s.filterCutoff, 20.0f, 20000.0f, 8000.0f));
    resonance.setTargetValue (held (s.filterResonance, 0.5f, 4.0f, 0.7f));
    filterDepth.setTargetValue (held (s.filterDepth, 0.0f, 4.0f, 0.0f));
    echoFeedback.setTargetValue (held (s.echoFeedback, 0.0f, 0.8f, 0.35f));
    echoDamping.setTargetValue (held (s.echoDamping, 500.0f, 12000.0f, 4000.0f));
    echoMix.setTargetValue (held (s.echoMix, 0.0f, 1.0f, 0.25f));
    pingPong.setTargetValue (held (s.echoPingPong, 0.0f, 1.0f, 1.0f));
    panDepth.setTargetValue (held (s.panDepth, 0.0f, 1.0f, 0.7f));
    filterType.setTargetValue (s.filterType != 0 ? 1.0f : 0.0f);
    panShape.setTargetValue (s.panShape != 0 ? 1.0f : 0.0f);

    const double filterBeats = NimbRhythm::stutterBeatsAt (s.filterDivision);
    const double panBeats = NimbRhythm::stutterBeatsAt (s.panDivision);
    filterRate.setTargetValue (s.filterSync ? (float) NimbRhythm::syncedRate (bpm, filterBeats)
                                            : held (s.filterRate, 0.02f, 10.0f, 0.2f));
    panRate.setTargetValue (s.panSync ? (float) NimbRhythm::syncedRate (bpm, panBeats)
                                      : held (s.panRate, 0.02f, 10.0f, 0.2f));

    const double echoSeconds = s.echoSync
        ? NimbRhythm::stutterBeatsAt (s.echoDivision) * 60.0 / juce::jlimit (20.0, 400.0, bpm)
        : (double) held (s.echoTime, 20.0f, 2000.0f, 375.0f) * 0.001;
    // The line must keep a few samples of headroom behind the write head for
    // the interpolated read.
    const double delay = juce::jlimit (1.0, (double) (lineLength - 3), sampleRate * echoSeconds);
    // More than 20 ms at once is a jump, not a movement of the control. A jump
    // that arrives while another fades waits for it (its target stays pending).
    if (std::abs (delay - echoDelay.getTargetValue()) <= 0.02 * sampleRate)
        echoDelay.setTargetValue (delay);
    else if (echoJump >= 1.0f)
    {
        echoJumpFrom = echoGlide;
        echoDelay.setCurrentAndTargetValue (delay);
        echoGlide = delay;
        echoJump = 0.0f;
    }

    if (isPlaying && std::isfinite (ppq))
    {
        if (s.filterSync)
            filterCorrection = std::remainder (ppq / filterBeats - filterPhase, 1.0);
        if (s.panSync)
            panCorrection = std::remainder (ppq / panBeats - panPhase, 1.0);
    }

    // All three off and faded out, and no ramp moving: nothing changes in
    // this block but the LFO phases and the echo lines' silencing.
    const NimbSmoother* ramps[] = { &filterOnFade, &echoOnFade, &panOnFade, &cutoff, &resonance, &filterDepth,
                                    &filterRate, &echoFeedback, &echoDamping, &echoMix, &pingPong, &panRate,
                                    &panDepth, &filterType, &panShape };
    resting = std::none_of (std::begin (ramps), std::end (ramps), [] (auto* r) { return r->isSmoothing(); })
              && ! echoDelay.isSmoothing() && echoGlide == echoDelay.getCurrentValue() && echoJump >= 1.0f
              && filterOnFade.getCurrentValue() == 0.0f && echoOnFade.getCurrentValue() == 0.0f
              && panOnFade.getCurrentValue() == 0.0f;
}

void NimbFinalEffects::settle() noexcept
{
    nimbSettle (filterOnFade, echoOnFade, panOnFade, cutoff, resonance, filterDepth, filterRate, echoDelay,
                echoFeedback, echoDamping, echoMix, pingPong, panRate, panDepth, filterType, panShape);
    echoGlide = echoDelay.getCurrentValue();
    echoJump = 1.0f;
}

void NimbFinalEffects::readEcho (double delay, float& left, float& right) const noexcept
{
    double position = (double) writeIndex - delay;
    while (position < 0.0)
        position += lineLength;
    const int i0 = std::min ((int) position, lineLength - 1);
    const int i1 = i0 + 1 >= lineLength ? 0 : i0 + 1;
    const auto frac = (float) (position - i0);
    left = lineLeft[(size_t) i0] + frac * (lineLeft[(size_t) i1] - lineLeft[(size_t) i0]);
    right = lineRight[(size_t) i0] + frac * (lineRight[(size_t) i1] - lineRight[(size_t) i0]);
}

void NimbFinalEffects::advancePhase (double& phase, double& correction, float rateHz) const noexcept
{
    const double limit = 1.0 / (0.02 * sampleRate);
    const double c = juce::jlimit (-limit, limit, correction);
    correction -= c;
    phase += rateHz / sampleRate + c;
    phase -= std::floor (phase);
    if (phase >= 1.0) // a tiny negative phase rounds up to exactly 1
        phase = 0.0;
}

void NimbFinalEffects::tick (float& left, float& right, bool stereo)
{
    if (lineLength == 0) // not prepared: nothing to run on
        return;

    float L = cleanSample (left), R = cleanSample (right);
    if (resting)
    {
        // What the full path below does with every fade at 0 and every ramp
        // still (the filter's states were cleared when its fade reached 0).
        advancePhase (filterPhase, filterCorrection, filterRate.getCurrentValue());
        restEcho();
        advancePhase (panPhase, panCorrection, panRate.getCurrentValue());
        left = L;
        right = R;
        return;
    }

    // Every smoother steps once per sample, whatever the switches.
    const float fOn = filterOnFade.getNextValue();
    const float eOn = echoOnFade.getNextValue();
    const float pOn = panOnFade.getNextValue();
    const float fc0 = cutoff.getNextValue();
    const float q = resonance.getNextValue();
    const float depth = filterDepth.getNextValue();
    const float fRate = filterRate.getNextValue();
    const double ramp = echoDelay.getNextValue();
    echoGlide += echoGlideStep * (ramp - echoGlide);
    if (std::abs (ramp - echoGlide) < 1.0e-6) // a millionth of a sample: arrived
        echoGlide = ramp;
    const double delay = echoGlide;
    const float fb = echoFeedback.getNextValue();
    const float damping = echoDamping.getNextValue();
    const float mix = echoMix.getNextValue();
    const float p = pingPong.getNextValue();
    const float pRate = panRate.getNextValue();
    const float pDepth = panDepth.getNextValue();
    const float type = filterType.getNextValue();
    const float shapeMix = panShape.getNextValue();

    advancePhase (filterPhase, filterCorrection, fRate);
    if (fOn > 0.0f)
        filter (L, R, fOn, fc0, q, depth, type);
    else
        s1[0] = s1[1] = s2[0] = s2[1] = 0.0f; // off and faded out: rest from a clean state

    if (eOn > 0.0f)
        echo (L, R, eOn, delay, fb, damping, mix, p);
    else
        restEcho();

    advancePhase (panPhase, panCorrection, pRate);
    if (stereo && pOn > 0.0f)
        pan (L, R, pOn * pDepth, shapeMix);

    left = L;
    right = R;
}

void NimbFinalEffects::filter (float& L, float& R, float on, float fc0, float q, float depth, float type) noexcept
{
    // A trapezoidal state-variable filter whose cutoff swings in octaves.
    const auto sr = (float) sampleRate;
    const float fc = fc0 * std::exp2 (depth * nimbSinTurns (filterPhase));
    const float f = fc < 20.0f ? 20.0f : std::min (fc, 0.4f * sr);
    lastFilterFrequency = f;
    if (f != tanFrequency) // the cutoff's prewarp, only when it moves
    {
        tanFrequency = f;
        tanValue = std::tan (piF * f / sr);
    }
    const float g = tanValue;
    const float k = 1.0f / q;
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;

    float* channels[] = { &L, &R };
    for (int c = 0; c < 2; ++c)
    {
        float& x = *channels[c];
        const float t = x - s2[c];
        const float band = a1 * s1[c] + a2 * t;
        const float low = s2[c] + a2 * s1[c] + a3 * t;
        s1[c] = 2.0f * band - s1[c];
        s2[c] = 2.0f * low - s2[c];
        const float high = x - k * band - low;
        const float filtered = low * (1.0f - type) + high * type;
        x += on * (filtered - x);
    }
}

void NimbFinalEffects::echo (float& L, float& R, float on, double delay, float fb, float damping, float mix,
                             float p) noexcept
{
    // Read with a gliding delay, damped inside the loop.
    const auto sr = (float) sampleRate;
    float readL, readR;
    readEcho (delay, readL, readR);
    if (echoJump < 1.0f)
    {
        float fromL, fromR;
        readEcho (echoJumpFrom, fromL, fromR);
        const float w = nimbRaisedCosine (echoJump);
        readL = fromL + w * (readL - fromL);
        readR = fromR + w * (readR - fromR);
        echoJump = std::min (echoJump + echoJumpStep, 1.0f);
    }
    if (damping != dampingHz) // the damping coefficient, only when it moves
    {
        dampingHz = damping;
        dampingStep = 1.0f - std::exp (-twoPiF * std::min (damping, 0.4f * sr) / sr);
    }
    const float h = dampingStep;
    echoLeft += h * (readL - echoLeft);
    echoRight += h * (readR - echoRight);

    // Write: in ping-pong the mono sum enters the left line and each line
    // regenerates from the other; tanh keeps the regeneration bounded.
    lineLeft[(size_t) writeIndex] = on * ((1.0f - p) * L + p * 0.5f * (L + R))
                                    + on * fb * nimbTanh ((1.0f - p) * echoLeft + p * echoRight);
    lineRight[(size_t) writeIndex] = on * (1.0f - p) * R
                                     + on * fb * nimbTanh ((1.0f - p) * echoRight + p * echoLeft);
    if (++writeIndex >= lineLength)
        writeIndex = 0;
    silentWrites = 0;

    const float m = on * mix;
    L = L * (1.0f - m) + m * echoLeft;
    R = R * (1.0f - m) + m * echoRight;
}

void NimbFinalEffects::restEcho() noexcept
{
    // Off and faded out, the echo is not heard. Running, it would write
    // silence into the lines; until all of both lines is silent that is all
    // this does, so a return reads the same lines. Only the damping states
    // start again from 0.
    echoLeft = echoRight = 0.0f;
    echoJump = std::min (echoJump + echoJumpStep, 1.0f);
    if (silentWrites < lineLength)
    {
        lineLeft[(size_t) writeIndex] = 0.0f;
        lineRight[(size_t) writeIndex] = 0.0f;
        ++silentWrites;
    }
    if (++writeIndex >= lineLength)
        writeIndex = 0;
}

void NimbFinalEffects::pan (float& L, float& R, float depth, float shapeMix) noexcept
{
    // Attenuate one side at a time, never boosting the other.
    const float x = nimbSinTurns (panPhase);
    // asin (sin (2 pi phase)) x 2 / pi, the triangle through the same points,
    // straight from the phase.
    const auto ph = (float) panPhase;
    const float triangle = ph < 0.25f ? 4.0f * ph : (ph < 0.75f ? 2.0f - 4.0f * ph : 4.0f * ph - 4.0f);
    const float shape = x * (1.0f - shapeMix) + triangle * shapeMix;
    const float u = depth * shape;
    const float gain = nimbCosTurns (0.25f * u);
    if (u > 0.0f)
        L *= gain;
    else
        R *= gain;
}
