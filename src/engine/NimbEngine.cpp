/*
 * Runs the engine one block at a time. process first cleans the settings, sets every smoother
 * target and each stage's block state, and on the first block settles all ramps. Then, per sample,
 * a Frame of smoothed values is stepped and the signal passes through the fragment cloud, the
 * pre-delay and the two reverb paths, the Motion LFO volume, tone, drift, the dry/processed mix,
 * the final effects, the stutter and the output gain. The Refined fade (f.R) cross-fades the
 * Original and Refined versions of nearly every stage. The smoother array, smootherDefaults and
 * Frame's field table all follow SmootherIndex order.
 */
#include "NimbEngine.h"
#include "NimbMotionShape.h"
#include "NimbRhythm.h"
#include "dsp/NimbInterpolation.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
inline double fractionalPart (double x) noexcept { return x - std::floor (x); }
inline bool isAudible (float level) noexcept { return level > 1.0e-5f; }
inline float cleanSample (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

/** What the reverb sends hold at most, as the capture does. */
constexpr float sampleLimit = NimbGrainCloud::sampleLimit;

/** The engine's own fields with every non-finite value replaced by the
    default; each stage guards its own settings record. */
NimbEngine::Settings withFiniteValues (const NimbEngine::Settings& settings) noexcept
{
    using S = NimbEngine::Settings;
    // Only the engine's own float fields are listed. Bools, ints and the nested stage records pass
    // through unchanged, because each stage checks its own record.
    static constexpr float S::*fields[] = {
        &S::transform, &S::space, &S::motion, &S::tone, &S::mix, &S::outputGain, &S::decay, &S::predelay,
        &S::width, &S::motionRate, &S::motionPhase, &S::stereoPhase, &S::lowCut, &S::highCut, &S::drive,
        &S::grainLength, &S::grainSpread, &S::grainDensity, &S::grainShape, &S::grainPosition, &S::transient,
        &S::motionBreath, &S::shimmerSilk, &S::shimmerLow
    };
    static constexpr S defaults {};
    auto safe = settings;
    for (auto field : fields)
        if (! std::isfinite (safe.*field))
            safe.*field = defaults.*field;
    return safe;
}

/** Smoother start values: the Settings defaults (shape fade fully in). */
constexpr float smootherDefaults[] = {
    0.65f, 0.65f, 0.3f, 0.45f, 0.75f, 1.0f, 0.0f, 0.0f, 1.0f, 35.0f, 20000.0f, 0.0f,
    0.37f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f
};
} // namespace

/** The smoothed values of one sample, in smoother order: transform, space,
    motion, tone, mix, output gain, freeze fade, pre-delay, width, low cut,
    high cut, drive, motion rate, motion phase, stereo phase, shape fade,
    grain length, spread, density, Refined fade, grain shape, position,
    transient, breath. */
struct NimbEngine::Frame
{
    // One member per smoother. Frame::field maps smoother k to one of these, so that table's
    // order, not this declaration's order, has to follow SmootherIndex.
    float T, S, M, TN, MX, OG, FZ, PD, WD, LC, HC, DR, MR, MP, SP, X, GL, GSp, GD, R, GS, GP, TP, MB;
    NimbModulation::TargetOutputs mod;

    /** The field of one smoother. */
    static float Frame::*field (size_t smoother) noexcept
    {
        static constexpr float Frame::*fields[] = { &Frame::T, &Frame::S, &Frame::M, &Frame::TN, &Frame::MX, &Frame::OG,
                                                    &Frame::FZ, &Frame::PD, &Frame::WD, &Frame::LC, &Frame::HC, &Frame::DR,
                                                    &Frame::MR, &Frame::MP, &Frame::SP, &Frame::X, &Frame::GL, &Frame::GSp,
                                                    &Frame::GD, &Frame::R, &Frame::GS, &Frame::GP, &Frame::TP, &Frame::MB };
        // This checks only that the table has one entry per smoother, not that the entries are in
        // index order.
        static_assert (std::size (fields) == numSmoothers);
        return fields[smoother];
    }

    /** Starts a block: every field at its smoother's value, and the list of
        smoothers still gliding, the only ones advance has to step (a settled
        smoother returns its target, the value already in place). */
    void begin (std::array<NimbSmoother, numSmoothers>& smoothers) noexcept
    {
        numMoving = 0;
        for (size_t k = 0; k < numSmoothers; ++k)
        {
            // Settled smoothers are read once here and are not touched again in this block. Moving
            // ones get their first stepped value in advance, which the sample loop calls before it
            // reads anything.
            this->*field (k) = smoothers[k].getTargetValue();
            if (smoothers[k].isSmoothing())
                moving[(size_t) numMoving++] = (unsigned char) k;
        }
    }

    /** One sample's values. */
    void advance (std::array<NimbSmoother, numSmoothers>& smoothers) noexcept
    {
        // Only the gliding smoothers recorded by begin are stepped. A smoother that starts gliding
        // during the block is not picked up until the next begin.
        for (int m = 0; m < numMoving; ++m)
        {
            const auto k = moving[(size_t) m];
            this->*field (k) = smoothers[k].getNextValue();
        }
    }

private:
    std::array<unsigned char, numSmoothers> moving {};
    int numMoving = 0;
};

// Before prepare, the smoothers already hold the Settings defaults, so values read before the
// first process are sensible.
NimbEngine::NimbEngine()
{
    for (size_t i = 0; i < smoothers.size(); ++i)
        smoothers[i].setCurrentAndTargetValue (smootherDefaults[i]);
}

void NimbEngine::prepare (double sampleRate)
{
    rate = sampleRate;
    // The LFO declick fades out over 60 ms. At 48 kHz that is 2880 samples, so each sample takes
    // off 1/2880. The max keeps the step finite at very low rates.
    lfoDeclickStep = (float) (1.0 / std::max (0.06 * sampleRate, 1.0));
    toneStage.prepare (sampleRate);
    cloud.prepare (sampleRate);

    originalRoom.setSampleRate (sampleRate);
    // Room for 0.3 s of pre-delay plus two samples. At 48 kHz that is 14402 samples. spaceStage
    // clamps the delay to size - 2.
    const auto predelaySize = (size_t) (int (0.3 * sampleRate) + 2);
    predelayLeft.assign (predelaySize, 0.0f);
    predelayRight.assign (predelaySize, 0.0f);

    preserve.prepare (sampleRate);
    space.prepare (sampleRate);
    refinedReturnGate.prepare (sampleRate, 1.0);
    silk.prepare (sampleRate);
    modulation.prepare (sampleRate);
    finalEffects.prepare (sampleRate);
    shimmer.prepare (sampleRate);
    drift.prepare (sampleRate);
    stutter.prepare (sampleRate);

    reset (false);

    for (size_t i = 0; i < smoothers.size(); ++i)
    {
        // Each smoother gets a 60 ms ramp and jumps straight to its default. Wet solo keeps its
        // target but also stops gliding.
        smoothers[i].reset (sampleRate, 0.06);
        smoothers[i].setCurrentAndTargetValue (smootherDefaults[i]);
    }
    wetSolo.reset (sampleRate, 0.06);
    wetSolo.setCurrentAndTargetValue (wetSolo.getTargetValue());
}

void NimbEngine::reset (bool keepFrozen)
{
    cloud.reset (keepFrozen);
    // -1 means no audible input has been seen since reset, so the cloud fade-in in process stays
    // closed.
    signalCount = -1;
    // The next process call settles every ramp at its first settings instead of gliding in from
    // the defaults.
    firstBlock = true;

    preserve.reset();
    space.reset();
    silk.reset();
    refinedReturnGate.reset();
    modulation.reset();
    finalEffects.reset();
    originalRoom.reset();
    shimmer.reset();
    drift.reset();
    stutter.reset();

    lfoPhase = 0.0;
    currentShape = previousShape = 0;
    lfoOffset[0] = lfoOffset[1] = lfoDeclick = 0.0f;
    toneStage.reset();
    std::fill (predelayLeft.begin(), predelayLeft.end(), 0.0f);
    std::fill (predelayRight.begin(), predelayRight.end(), 0.0f);
    predelayWrite = 0;

}

// Refined, grain shape, position, transient and breath are targeted directly in process. Freeze is
// set in decideFreeze and the shape fade in beginLfo.
void NimbEngine::setSmootherTargets (const Settings& s)
{
    const std::pair<SmootherIndex, float> targets[] = {
        { sGrainLength, s.grainLength }, { sGrainSpread, s.grainSpread }, { sGrainDensity, s.grainDensity },
        { sTransform, s.transform }, { sSpace, s.space }, { sMotion, s.motion }, { sTone, s.tone },
        { sMix, s.mix }, { sOutputGain, s.outputGain }, { sPredelay, s.predelay }, { sWidth, s.width },
        { sLowCut, s.lowCut }, { sHighCut, s.highCut }, { sDrive, s.drive }, { sMotionRate, s.motionRate },
        { sMotionPhase, s.motionPhase }, { sStereoPhase, s.stereoPhase }
    };
    for (const auto& [index, value] : targets)
        smoothers[(size_t) index].setTargetValue (value);
}

void NimbEngine::decideFreeze (bool freezeOn)
{
    cloud.decideFreeze (freezeOn);
    // The freeze fade follows what the cloud decided, not the request.
    smoothers[sFreeze].setTargetValue (cloud.isFrozen() ? 1.0f : 0.0f);
}

float NimbEngine::lfoValue (double phase, float fade) const noexcept
{
    // Once the shape fade is over the previous shape adds exactly 0.
    if (fade >= 1.0f)
        return nimbMotionShape (currentShape, phase);
    return nimbMotionShape (previousShape, phase) * (1.0f - fade) + nimbMotionShape (currentShape, phase) * fade;
}

void NimbEngine::lfoPair (float fade, float start, float stereo, float (&values)[2]) const noexcept
{
    // Phases are in degrees and are turned into fractions of a cycle. For example, lfoPhase 0.9
    // with a start of 180 gives fractionalPart(1.4) = 0.4.
    values[0] = lfoValue (fractionalPart (lfoPhase + start / 360.0), fade);
    values[1] = lfoValue (fractionalPart (lfoPhase + (start + stereo) / 360.0), fade);
}

void NimbEngine::beginLfo (const Settings& s, double bpm, double ppq, bool isPlaying)
{
    auto& fade = smoothers[sShapeFade];
    // Start and stereo are read once and used for both the before and the after values. A glide in
    // either is therefore never counted as a jump; only a shape change or a phase reset is.
    const float start = smoothers[sMotionPhase].getCurrentValue(), stereo = smoothers[sStereoPhase].getCurrentValue();
    float before[2];
    lfoPair (fade.getCurrentValue(), start, stereo, before);

    if (s.shape != currentShape)
    {
        previousShape = currentShape;
        currentShape = s.shape;
        // The fade restarts at 0, so the first sample after the change plays the old shape. A
        // change made mid-fade still jumps, and the declick below covers that jump.
        fade.setCurrentAndTargetValue (0.0f);
        fade.setTargetValue (1.0f);
    }

    lfoSynced = s.sync;
    if (lfoSynced)
    {
        const double beats = NimbRhythm::motionBeatsAt (s.division);
        syncedLfoRate = NimbRhythm::syncedRate (bpm, beats);
        // The synced phase comes from the host position. For example, ppq 5 with 2 beats per cycle
        // gives 0.5. When the transport is stopped or ppq is not finite, the free-running phase is
        // kept.
        if (isPlaying && std::isfinite (ppq))
            lfoPhase = fractionalPart (ppq / beats);
    }

    // A steady transport only rounds the phase; anything larger is a jump.
    float after[2];
    lfoPair (fade.getCurrentValue(), start, stereo, after);
    constexpr float jumpTolerance = 1.0e-6f;
    if (std::abs (before[0] - after[0]) > jumpTolerance || std::abs (before[1] - after[1]) > jumpTolerance)
    {
        for (int c = 0; c < 2; ++c)
            lfoOffset[c] = lfoOffset[c] * lfoDeclick + before[c] - after[c];
        lfoDeclick = 1.0f;
    }
}

void NimbEngine::process (juce::AudioBuffer<float>& buffer, const Settings& requested, double bpm, double ppq, bool isPlaying)
{
    // A broken tempo would turn every synced phase into NaN for good.
    if (! std::isfinite (bpm) || bpm <= 0.0)
        bpm = 120.0;
    // From here on every float field is finite, so NaN can no longer reach the smoothers or the
    // per-block reverb values below.
    const Settings s = withFiniteValues (requested);

    // Block stage: targets and per-block decisions.
    wetSolo.setTargetValue (s.wetSolo ? 1.0f : 0.0f);
    blockProtectPeak = 0.0f;

    smoothers[sRefined].setTargetValue (s.refined ? 1.0f : 0.0f);
    smoothers[sGrainShape].setTargetValue (s.grainShape);
    smoothers[sGrainPosition].setTargetValue (s.grainPosition);
    smoothers[sTransient].setTargetValue (s.transient);
    smoothers[sMotionBreath].setTargetValue (s.motionBreath);

    space.begin (s.spaceSettings);
    silk.begin (s.shimmer.amount, s.shimmer.feedback, s.shimmer.damping, s.shimmer.interval, s.shimmerSilk, s.shimmerLow);
    modulation.begin (s.modulation, bpm, ppq, isPlaying);

    setSmootherTargets (s);

    beginLfo (s, bpm, ppq, isPlaying);
    decideFreeze (s.freeze);

    finalEffects.begin (s.finalEffects, bpm, ppq, isPlaying);
    shimmer.begin (s.shimmer);
    drift.begin (s.drift);
    stutter.begin (s.stutter, bpm, ppq, isPlaying);

    // This runs after all targets are set, so settling lands on this block's values.
    if (firstBlock)
    {
        // Playback starts at the current settings: nothing glides in from a
        // default, and there is no earlier Motion LFO to fade from.
        nimbSettle (smoothers);
        nimbSettle (wetSolo);
        lfoDeclick = 0.0f;
        space.settle();
        silk.settle();
        modulation.settle();
        finalEffects.settle();
        shimmer.settle();
        drift.settle();
        stutter.settle();
        firstBlock = false;
    }

    NimbOriginalRoom::Parameters reverbParameters;
    // This uses the raw block values, not the smoothed ones. For example, space 0.65 and decay 0
    // give 0.55 + 0.26 = 0.81; tone 0.45 gives damping 0.575.
    reverbParameters.roomSize = juce::jlimit (0.1f, 0.98f, 0.55f + 0.4f * s.space + s.decay);
    reverbParameters.damping = 0.8f - 0.5f * s.tone;
    reverbParameters.wetLevel = 0.7f;
    reverbParameters.dryLevel = 0.0f;
    reverbParameters.width = juce::jlimit (0.0f, 1.0f, s.width);
    reverbParameters.freezeMode = 0.0f;
    originalRoom.setParameters (reverbParameters);

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    // An empty buffer still updates every target and uses up the first-block settle.
    if (numSamples == 0 || numChannels == 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    const bool stereo = numChannels > 1;
    const auto sr = (float) rate;

    Frame f;
    f.begin (smoothers);
    // The room is told in advance how many of this block's samples it will process, which is the
    // count of samples with f.R below 1.
    originalRoom.expect (originalRoomSamples (numSamples));
    for (int i = 0; i < numSamples; ++i)
    {
        f.advance (smoothers);

        // Input
        const float inL = cleanSample (left[i]);
        // With mono input the left sample feeds both sides.
        const float inR = stereo ? cleanSample (right[i]) : inL;
        const float level = std::max (std::abs (inL), std::abs (inR));

        // This counts samples since the first audible input and is capped at the cloud's size.
        if (signalCount == -1 && isAudible (level))
            signalCount = std::min (1, cloud.size());
        else if (signalCount >= 0)
            signalCount = std::min (signalCount + 1, cloud.size());

        // Modulation and attack detection
        f.mod = modulation.tick (level, f.M * f.R);
        modOutput = f.mod;
        const float toneModulated = juce::jlimit (0.0f, 1.0f, f.TN + 0.65f * f.mod[3]);
        const float attack = preserve.tick (level);
        // Transient protection needs all of these at once: not frozen, Refined, a Transient amount
        // and a detected attack.
        const float protect = (1.0f - f.FZ) * f.R * f.TP * attack;
        blockProtectPeak = std::max (blockProtectPeak, protect);

        // Fragment cloud
        cloud.capture (inL, inR, attack, level);
        NimbFragments::Sums cloudSums;
        cloud.tick ({ f.T, f.GL, f.GSp, f.GD, f.R, f.GS, f.GP, f.mod[1], f.mod[2] }, cloudSums);
        const float sumL = cloudSums.left, sumR = cloudSums.right;
        const float weightL = cloudSums.weightLeft, weightR = cloudSums.weightRight;

        // Motion LFO
        float lfo[2];
        lfoPair (f.X, f.MP, f.SP, lfo);
        // The declick offset is added to the LFO, clamped to 0..1, and shrinks linearly to 0.
        if (lfoDeclick > 0.0f)
        {
            for (auto c : { 0, 1 })
                lfo[c] = juce::jlimit (0.0f, 1.0f, lfo[c] + lfoOffset[c] * lfoDeclick);
            lfoDeclick = std::max (lfoDeclick - lfoDeclickStep, 0.0f);
        }
        // The phase moves on by rate / sample rate per sample. When synced, it uses the per-block
        // rate from beginLfo.
        lfoPhase = fractionalPart (lfoPhase + (lfoSynced ? syncedLfoRate : (double) f.MR) / rate);

        // Cloud mix
        const float Y = juce::jlimit (0.0f, 1.0f, 10000.0f * f.T);
        // This is one fragment's length in samples. For example, T 0.65, GL 1 at 48 kHz gives
        // 0.368 × 48000 = 17664. fadeIn opens once signalCount passes that and is fully open 2880
        // samples later.
        const float fragment = (0.16f + 0.32f * f.T) * sr * f.GL;
        const float fadeIn = juce::jlimit (0.0f, 1.0f, ((float) signalCount - fragment) / (0.06f * sr));
        const bool frozen = cloud.isFrozen();
        const float fillPeak = cloud.fillLevel();
        // In Original, G is always 1. In Refined it holds the dry branch down until the cloud has
        // filled, unless the cloud is frozen.
        const float G = f.R * (frozen ? 1.0f : Y * std::min (fadeIn, fillPeak) + (1.0f - Y)) + (1.0f - f.R);
        // This is the cloud's share. For example, in Original with T 0.65 it is 0.25 + 0.455 =
        // 0.705. In Refined it is Transform or the freeze fade, scaled by how full the cloud is.
        const float W = (0.25f + 0.7f * f.T) * (1.0f - f.R) + f.R * std::max (f.T, f.FZ) * (frozen ? 1.0f : fillPeak);
        // The dry part fades out with freeze. The cloud sum is divided by its weight, but never by
        // less than 1, so sparse fragments are not boosted.
        const float fgL = (1.0f - f.FZ) * (1.0f - W) * inL * G + W * sumL / std::max (weightL, 1.0f);
        const float fgR = (1.0f - f.FZ) * (1.0f - W) * inR * G + W * sumR / std::max (weightR, 1.0f);

        float retL, retR;
        spaceStage (f, fgL, fgR, level, retL, retR);

        // Motion volume and Tone
        toneStage.set (toneModulated, f.HC, f.LC, f.DR);
        const float breath = f.R * f.MB + (1.0f - f.R);
        const float depth = (0.5f + 0.5f * f.T) * f.M * breath;
        // For example, Space 0.65 gives 0.8025 in Original and 1.04 in Refined.
        const float returnLevel = (0.25f + 0.85f * f.S) * (1.0f - f.R) + 1.6f * f.S * f.R;
        const float fg[2] = { fgL, fgR }, in[2] = { inL, inR }, ret[2] = { retL, retR };
        float wet[2];
        for (int c = 0; c < 2; ++c)
        {
            // An LFO value of 1 leaves the level as it is; 0 lowers it by depth. For example, T
            // 0.65, Motion 0.3 and breath 1 give a depth of 0.2475.
            const float volume = 1.0f - depth * (1.0f - lfo[c]);
            // Protection cross-fades from the cloud signal to the dry input, still scaled by G.
            // Only that front part is lowered by Space before the return is added.
            const float x = volume * ((fg[c] * (1.0f - protect) + G * protect * in[c]) * (1.0f - 0.65f * f.S) + returnLevel * ret[c]);
            wet[c] = toneStage.process (c, x);
        }

        drift.tick (wet[0], wet[1], f.R, 20.0f * f.mod[5]);

        // Mix
        const float ws = wetSolo.getNextValue();
        // In Original the mix is scaled by Transform. For example, T 0.65 and Mix 0.75 give
        // 0.4875. In Refined it is Mix alone, and Wet solo pushes it to 1.
        const float m = (f.T * (1.0f - f.R) + f.R) * f.MX * (1.0f - ws) + ws;
        float outL = inL * (1.0f - m) + wet[0] * m;
        float outR = inR * (1.0f - m) + wet[1] * m;

        finalEffects.tick (outL, outR, stereo);
        stutter.tick (outL, outR);

        if (stereo)
        {
            left[i] = f.OG * outL;
            right[i] = f.OG * outR;
        }
        else
        {
            // A mono output gets the average of the two processed sides.
            left[i] = f.OG * (outL + outR) * 0.5f;
        }
    }
    // Any channel past the second is silenced; none of them is processed.
    for (int c = 2; c < numChannels; ++c)
        buffer.clear (c, 0, numSamples);
}

// This works on a copy, so stepping through the block here leaves the real Refined ramp untouched.
int NimbEngine::originalRoomSamples (int numSamples) const noexcept
{
    // The room is run while the Refined fade is below 1. The fade moves one
    // way within a block, so those samples are one run; a copy counts them.
    auto refined = smoothers[sRefined];
    if (! refined.isSmoothing())
        return refined.getTargetValue() < 1.0f ? numSamples : 0;
    int count = 0;
    for (int i = 0; i < numSamples; ++i)
        count += refined.getNextValue() < 1.0f ? 1 : 0;
    return count;
}

void NimbEngine::spaceStage (const Frame& f, float fgL, float fgR, float level, float& retL, float& retR)
{
    const int size = (int) predelayLeft.size();
    // The send is written before it is read, so a delay of 0 reads this same sample. Values are
    // limited to the capture's range.
    predelayLeft[(size_t) predelayWrite] = juce::jlimit (-sampleLimit, sampleLimit, fgL);
    predelayRight[(size_t) predelayWrite] = juce::jlimit (-sampleLimit, sampleLimit, fgR);
    // Pre-delay is in milliseconds. For example, 20 ms at 48 kHz is 960 samples. It is clamped to
    // size - 2, just under 0.3 s.
    const double delay = juce::jlimit (0.0, (double) size - 2.0, (double) f.PD * 0.001 * rate);
    const double readPosition = NimbInterpolation::wrap (predelayWrite - delay, size);
    const int index = (int) readPosition;
    const float frac = (float) (readPosition - index);
    const float sendL = NimbInterpolation::linear (predelayLeft.data(), size, index, frac);
    const float sendR = NimbInterpolation::linear (predelayRight.data(), size, index, frac);
    predelayWrite = predelayWrite + 1 >= size ? 0 : predelayWrite + 1;

    float originalL = 0.0f, originalR = 0.0f, refinedL = 0.0f, refinedR = 0.0f;
    // The Original room and its shimmer run only while the Refined fade is below 1.
    if (f.R < 1.0f)
    {
        originalL = sendL;
        originalR = sendR;
        originalRoom.process (originalL, originalR);
        shimmer.tick (originalL, originalR);
    }
    if (f.R > 0.0f)
    {
        // Fully Refined with Space at 0, the return is multiplied by 0. After
        // a second of that (a brief dip keeps its tail), the room and Silk are
        // emptied once and rest; raised again, they start from silence while
        // Space glides in from 0. The ducking keeps following meanwhile.
        if (! refinedReturnGate.skip (f.S == 0.0f && f.R == 1.0f, [this] { space.clear(); silk.reset(); }))
        {
            refinedL = sendL;
            refinedR = sendR;
            space.tick (refinedL, refinedR, level, false);
            silk.tick (refinedL, refinedR, 0.6f * f.mod[4]);
            refinedL *= space.duckGain();
            refinedR *= space.duckGain();
        }
        else
        {
            space.idle (level);
        }
    }
    const float mixedL = (1.0f - f.R) * originalL + f.R * refinedL;
    const float mixedR = (1.0f - f.R) * originalR + f.R * refinedR;
    const float mid = 0.5f * (mixedL + mixedR);
    // Width plus its modulation, limited to 0..1.5, scales the side. At 0 the return is mono, and
    // at 1 it is unchanged.
    const float side = 0.5f * (mixedL - mixedR) * juce::jlimit (0.0f, 1.5f, f.WD + f.mod[6]);
    retL = mid + side;
    retR = mid - side;
}
