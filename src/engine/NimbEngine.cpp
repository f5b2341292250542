#include "NimbEngine.h"
#include "NimbMotionShape.h"
#include "NimbRhythm.h"
#include "dsp/NimbInterpolation.h"
#include "dsp/NimbResample.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

inline double fractionalPart (double x) noexcept { return x - std::floor (x); }
inline bool isAudible (float level) noexcept { return level > 1.0e-5f; }
inline float cleanSample (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

/** What the capture ring and the reverb sends hold at most: 12 dB over full
    scale, so a huge (finite) input sample cannot overflow what follows. */
constexpr float sampleLimit = 4.0f;

/** The engine's own fields with every non-finite value replaced by the
    default; each stage guards its own settings record. */
NimbEngine::Settings withFiniteValues (const NimbEngine::Settings& settings) noexcept
{
    using S = NimbEngine::Settings;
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
    float T, S, M, TN, MX, OG, FZ, PD, WD, LC, HC, DR, MR, MP, SP, X, GL, GSp, GD, R, GS, GP, TP, MB;
    NimbModulation::TargetOutputs mod;

    /** The field of one smoother. */
    static float Frame::*field (size_t smoother) noexcept
    {
        static constexpr float Frame::*fields[] = { &Frame::T, &Frame::S, &Frame::M, &Frame::TN, &Frame::MX, &Frame::OG,
                                                    &Frame::FZ, &Frame::PD, &Frame::WD, &Frame::LC, &Frame::HC, &Frame::DR,
                                                    &Frame::MR, &Frame::MP, &Frame::SP, &Frame::X, &Frame::GL, &Frame::GSp,
                                                    &Frame::GD, &Frame::R, &Frame::GS, &Frame::GP, &Frame::TP, &Frame::MB };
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
            this->*field (k) = smoothers[k].getTargetValue();
            if (smoothers[k].isSmoothing())
                moving[(size_t) numMoving++] = (unsigned char) k;
        }
    }

    /** One sample's values. */
    void advance (std::array<NimbSmoother, numSmoothers>& smoothers) noexcept
    {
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

NimbEngine::NimbEngine()
{
    for (size_t i = 0; i < smoothers.size(); ++i)
        smoothers[i].setCurrentAndTargetValue (smootherDefaults[i]);
}

void NimbEngine::prepare (double sampleRate)
{
    rate = sampleRate;
    renderFragments = NimbFragments::renderer (NimbSimd::chosen());
    lfoDeclickStep = (float) (1.0 / std::max (0.06 * sampleRate, 1.0));
    toneStage.prepare (sampleRate);
    capacity = int (4.0 * sampleRate) + 1;
    envelopeRing.assign ((size_t) capacity, 0.0f);
    leftRing.assign ((size_t) capacity, 0.0f);
    rightRing.assign ((size_t) capacity, 0.0f);

    originalRoom.setSampleRate (sampleRate);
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
        smoothers[i].reset (sampleRate, 0.06);
        smoothers[i].setCurrentAndTargetValue (smootherDefaults[i]);
    }
    wetSolo.reset (sampleRate, 0.06);
    wetSolo.setCurrentAndTargetValue (wetSolo.getTargetValue());
}

void NimbEngine::reset (bool keepFrozen)
{
    const bool keep = keepFrozen && frozen;
    const int keptWrite = writeIndex, keptCaptured = captured;
    const int keptFrozenWrite = frozenWriteIndex, keptFrozenCount = frozenCount;

    if (! keep)
    {
        std::fill (envelopeRing.begin(), envelopeRing.end(), 0.0f);
        std::fill (leftRing.begin(), leftRing.end(), 0.0f);
        std::fill (rightRing.begin(), rightRing.end(), 0.0f);
    }

    signalCount = -1;
    fillPeak = 0.0f;
    silentRun = capacity + 1;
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

    grains.fill (Grain {});
    grainTimer = writeIndex = captured = frozenWriteIndex = frozenCount = 0;
    random.state = 1852403042u; // "nimb"
    lfoPhase = 0.0;
    currentShape = previousShape = 0;
    lfoOffset[0] = lfoOffset[1] = lfoDeclick = 0.0f;
    frozen = false;
    toneStage.reset();
    std::fill (predelayLeft.begin(), predelayLeft.end(), 0.0f);
    std::fill (predelayRight.begin(), predelayRight.end(), 0.0f);
    predelayWrite = 0;

    if (keep)
    {
        writeIndex = keptWrite;
        captured = keptCaptured;
        frozenWriteIndex = keptFrozenWrite;
        frozenCount = keptFrozenCount;
        frozen = true;
    }
}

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
    const bool hasAudio = captured >= 33 && silentRun < captured;
    if (! freezeOn)
        frozen = false;
    else if (! frozen && hasAudio)
    {
        frozenWriteIndex = writeIndex;
        frozenCount = captured;
        publishCapture();
        frozen = true;
    }
    smoothers[sFreeze].setTargetValue (frozen ? 1.0f : 0.0f);
}

void NimbEngine::publishCapture()
{
    if (captureStore == nullptr)
        return;

    captureStore->publish (rate, frozenCount, [this] (NimbClip& clip)
    {
        const int start = (frozenWriteIndex - frozenCount + capacity) % capacity;
        const std::vector<float>* sources[] = { &leftRing, &rightRing, &envelopeRing };
        std::vector<float>* targets[] = { &clip.channels[0], &clip.channels[1], &clip.onsets };
        for (int k = 0; k < 3; ++k)
        {
            const int firstRun = std::min (frozenCount, capacity - start);
            std::copy_n (sources[k]->data() + start, firstRun, targets[k]->data());
            std::copy_n (sources[k]->data(), frozenCount - firstRun, targets[k]->data() + firstRun);
        }
    });
}

void NimbEngine::restoreClip (const NimbClip& clip)
{
    grains.fill (Grain {});
    writeIndex = captured = grainTimer = frozenWriteIndex = 0;
    frozen = false;
    if (clip.length < 1 || capacity < 2)
        return;

    const double clipRate = clip.sampleRate;
    const int count = std::min (capacity - 1, (int) std::lround (rate * clip.length / clipRate));
    captured = count;

    auto resampleInto = [&] (const std::vector<float>& source, std::vector<float>& ring)
    {
        if (clipRate == rate)
            std::copy_n (source.data(), count, ring.data());
        else
            nimbResampleLinear (source.data(), clip.length, clipRate, rate, ring.data(), count);
    };

    resampleInto (clip.channels[0], leftRing);
    resampleInto (clip.channels[1], rightRing);
    if (clip.hasOnsets())
        resampleInto (clip.onsets, envelopeRing);
    else
        std::fill_n (envelopeRing.begin(), count, 0.0f);
    // A fragment longer than a short clip reads on past its end: there it
    // must find silence, not whatever the ring held before.
    for (auto* ring : { &leftRing, &rightRing, &envelopeRing })
        std::fill (ring->begin() + count, ring->end(), 0.0f);

    fillPeak = 0.0f;
    writeIndex = frozenWriteIndex = frozenCount = count;
    silentRun = 0;
    frozen = true;
    publishCapture();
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
    values[0] = lfoValue (fractionalPart (lfoPhase + start / 360.0), fade);
    values[1] = lfoValue (fractionalPart (lfoPhase + (start + stereo) / 360.0), fade);
}

void NimbEngine::beginLfo (const Settings& s, double bpm, double ppq, bool isPlaying)
{
    auto& fade = smoothers[sShapeFade];
    const float start = smoothers[sMotionPhase].getCurrentValue(), stereo = smoothers[sStereoPhase].getCurrentValue();
    float before[2];
    lfoPair (fade.getCurrentValue(), start, stereo, before);

    if (s.shape != currentShape)
    {
        previousShape = currentShape;
        currentShape = s.shape;
        fade.setCurrentAndTargetValue (0.0f);
        fade.setTargetValue (1.0f);
    }

    lfoSynced = s.sync;
    if (lfoSynced)
    {
        const double beats = NimbRhythm::motionBeatsAt (s.division);
        syncedLfoRate = NimbRhythm::syncedRate (bpm, beats);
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
    reverbParameters.roomSize = juce::jlimit (0.1f, 0.98f, 0.55f + 0.4f * s.space + s.decay);
    reverbParameters.damping = 0.8f - 0.5f * s.tone;
    reverbParameters.wetLevel = 0.7f;
    reverbParameters.dryLevel = 0.0f;
    reverbParameters.width = juce::jlimit (0.0f, 1.0f, s.width);
    reverbParameters.freezeMode = 0.0f;
    originalRoom.setParameters (reverbParameters);

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples == 0 || numChannels == 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    const bool stereo = numChannels > 1;
    const auto sr = (float) rate;

    Frame f;
    f.begin (smoothers);
    originalRoom.expect (originalRoomSamples (numSamples));
    for (int i = 0; i < numSamples; ++i)
    {
        f.advance (smoothers);

        // Input
        const float inL = cleanSample (left[i]);
        const float inR = stereo ? cleanSample (right[i]) : inL;
        const float level = std::max (std::abs (inL), std::abs (inR));

        if (signalCount == -1 && isAudible (level))
            signalCount = std::min (1, capacity);
        else if (signalCount >= 0)
            signalCount = std::min (signalCount + 1, capacity);

        // Modulation and attack detection
        f.mod = modulation.tick (level, f.M * f.R);
        modOutput = f.mod;
        const float toneModulated = juce::jlimit (0.0f, 1.0f, f.TN + 0.65f * f.mod[3]);
        const float attack = preserve.tick (level);
        const float protect = (1.0f - f.FZ) * f.R * f.TP * attack;
        blockProtectPeak = std::max (blockProtectPeak, protect);

        // Capture
        if (! frozen)
        {
            silentRun = isAudible (level) ? 0 : std::min (silentRun + 1, capacity + 1);
            leftRing[(size_t) writeIndex] = juce::jlimit (-sampleLimit, sampleLimit, inL);
            rightRing[(size_t) writeIndex] = juce::jlimit (-sampleLimit, sampleLimit, inR);
            envelopeRing[(size_t) writeIndex] = attack;
            writeIndex = writeIndex + 1 >= capacity ? 0 : writeIndex + 1;
            captured = std::min (captured + 1, capacity);
        }

        // Fragment cloud
        if (grainTimer-- <= 1)
            spawnGrain (f);

        float sumL = 0.0f, sumR = 0.0f, weightL = 0.0f, weightR = 0.0f;
        renderGrains (f, sumL, sumR, weightL, weightR);

        // Motion LFO
        float lfo[2];
        lfoPair (f.X, f.MP, f.SP, lfo);
        if (lfoDeclick > 0.0f)
        {
            for (auto c : { 0, 1 })
                lfo[c] = juce::jlimit (0.0f, 1.0f, lfo[c] + lfoOffset[c] * lfoDeclick);
            lfoDeclick = std::max (lfoDeclick - lfoDeclickStep, 0.0f);
        }
        lfoPhase = fractionalPart (lfoPhase + (lfoSynced ? syncedLfoRate : (double) f.MR) / rate);

        fillPeak = std::max (fillPeak, std::min (0.5f * (weightL + weightR), 1.0f));

        // Cloud mix
        const float Y = juce::jlimit (0.0f, 1.0f, 10000.0f * f.T);
        const float fragment = (0.16f + 0.32f * f.T) * sr * f.GL;
        const float fadeIn = juce::jlimit (0.0f, 1.0f, ((float) signalCount - fragment) / (0.06f * sr));
        const float G = f.R * (frozen ? 1.0f : Y * std::min (fadeIn, fillPeak) + (1.0f - Y)) + (1.0f - f.R);
        const float W = (0.25f + 0.7f * f.T) * (1.0f - f.R) + f.R * std::max (f.T, f.FZ) * (frozen ? 1.0f : fillPeak);
        const float fgL = (1.0f - f.FZ) * (1.0f - W) * inL * G + W * sumL / std::max (weightL, 1.0f);
        const float fgR = (1.0f - f.FZ) * (1.0f - W) * inR * G + W * sumR / std::max (weightR, 1.0f);

        float retL, retR;
        spaceStage (f, fgL, fgR, level, retL, retR);

        // Motion volume and Tone
        toneStage.set (toneModulated, f.HC, f.LC, f.DR);
        const float breath = f.R * f.MB + (1.0f - f.R);
        const float depth = (0.5f + 0.5f * f.T) * f.M * breath;
        const float returnLevel = (0.25f + 0.85f * f.S) * (1.0f - f.R) + 1.6f * f.S * f.R;
        const float fg[2] = { fgL, fgR }, in[2] = { inL, inR }, ret[2] = { retL, retR };
        float wet[2];
        for (int c = 0; c < 2; ++c)
        {
            const float volume = 1.0f - depth * (1.0f - lfo[c]);
            const float x = volume * ((fg[c] * (1.0f - protect) + G * protect * in[c]) * (1.0f - 0.65f * f.S) + returnLevel * ret[c]);
            wet[c] = toneStage.process (c, x);
        }

        drift.tick (wet[0], wet[1], f.R, 20.0f * f.mod[5]);

        // Mix
        const float ws = wetSolo.getNextValue();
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
            left[i] = f.OG * (outL + outR) * 0.5f;
        }
    }
    for (int c = 2; c < numChannels; ++c)
        buffer.clear (c, 0, numSamples);
}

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
    predelayLeft[(size_t) predelayWrite] = juce::jlimit (-sampleLimit, sampleLimit, fgL);
    predelayRight[(size_t) predelayWrite] = juce::jlimit (-sampleLimit, sampleLimit, fgR);
    const double delay = juce::jlimit (0.0, (double) size - 2.0, (double) f.PD * 0.001 * rate);
    const double readPosition = NimbInterpolation::wrap (predelayWrite - delay, size);
    const int index = (int) readPosition;
    const float frac = (float) (readPosition - index);
    const float sendL = NimbInterpolation::linear (predelayLeft.data(), size, index, frac);
    const float sendR = NimbInterpolation::linear (predelayRight.data(), size, index, frac);
    predelayWrite = predelayWrite + 1 >= size ? 0 : predelayWrite + 1;

    float originalL = 0.0f, originalR = 0.0f, refinedL = 0.0f, refinedR = 0.0f;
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
    const float side = 0.5f * (mixedL - mixedR) * juce::jlimit (0.0f, 1.5f, f.WD + f.mod[6]);
    retL = mid + side;
    retR = mid - side;
}

void NimbEngine::spawnGrain (const Frame& f)
{
    const auto sr = rate;
    const double interval = std::max ((0.026 + 0.018 * (1.0 - f.T)) / f.GD, (0.16 + 0.32 * f.T) * f.GL / 30.0);
    grainTimer = std::max (1, (int) (interval * sr));

    const int available = frozen ? frozenCount : captured;
    const int now = frozen ? frozenWriteIndex : writeIndex;
    if (available < 33)
        return;

    auto idle = std::find_if (grains.begin(), grains.end(), [] (const Grain& g) { return g.age >= g.length; });
    if (idle == grains.end())
        return;

    Grain& grain = *idle;
    const bool refinedPlacement = f.R > 0.5f;
    grain.age = 0;
    grain.length = (int) ((0.16 + 0.32 * f.T) * sr * f.GL);
    if (refinedPlacement && ! frozen && grain.length + 2 >= available)
    {
        grain.length = 0;
        return;
    }

    const int spread = (int) ((0.05 + 0.7 * f.T) * sr * f.GSp);
    const int lim = std::min (available, spread);
    const float u1 = random.next();
    int lookBack = std::min (grain.length + (int) (u1 * (float) lim) + 1, available);
    float shape = 0.5f;

    if (refinedPlacement)
    {
        grain.length = std::min (available - 2, grain.length);
        const int room = std::max (available - grain.length, 2) - 2;
        const float p = juce::jlimit (0.0f, 1.0f, f.GP + f.mod[1]);
        const float u2 = random.next();
        const int offset = juce::jlimit (0, room, (int) (p * (float) room + u2 * (float) std::min (lim, room)));
        lookBack = grain.length + offset + 1;
        shape = juce::jlimit (0.0f, 1.0f, f.GS + f.mod[2]);
    }

    grain.shape = shape;
    grain.position = (double) ((now - lookBack + capacity) % capacity);
    if (refinedPlacement && f.GSp > 0.0001f && grain.length > (int) (0.03 * sr))
        grain.position = coherentPosition (grain, lookBack, now, available);

    grain.gain = 0.7f + 0.3f * random.next();
    grain.gainOnLeft = random.next() > 0.5f;
}

void NimbEngine::renderGrains (const Frame& f, float& sumL, float& sumR, float& weightL, float& weightR)
{
    NimbFragments::Source source;
    source.left = leftRing.data();
    source.right = rightRing.data();
    source.envelope = envelopeRing.data();
    source.capacity = capacity;
    source.now = frozen ? frozenWriteIndex : writeIndex;
    source.probeLimit = (int) (0.008 * rate);
    source.edgeSamples = 0.004 * rate;
    source.refinedFade = f.R;

    NimbFragments::Sums sums;
    renderFragments (grains, source, sums);
    sumL = sums.left;
    sumR = sums.right;
    weightL = sums.weightLeft;
    weightR = sums.weightRight;
}

double NimbEngine::coherentPosition (const Grain& grain, int lookBack, int now, int available) const
{
    const int win = std::max ((int) (0.01 * rate), 32);
    const int step = std::max ((int) (rate / 6000.0), 1);
    const int n = std::min (win / step, 128);

    // Reference: what the sounding fragments will play over the next window.
    float refL[128] {}, refR[128] {};
    float total = 0.0f;
    for (const auto& other : grains)
    {
        if (&other == &grain || ! (other.age > 0 && other.age + win < other.length))
            continue;
        const double hann = std::max (0.5 - 0.5 * std::cos (twoPi * other.age / other.length), 0.0);
        const auto w = (float) std::pow (hann, std::exp2 (4.0 * (other.shape - 0.5)));
        if (w < 0.01f)
            continue;
        total += w;
        for (int k = 0; k < n; ++k)
        {
            double p = other.position + (double) k * step;
            while (p >= capacity)
                p -= capacity;
            const int idx = (int) p;
            const auto frac = (float) (p - idx);
            refL[k] += w * NimbInterpolation::linear (leftRing.data(), capacity, idx, frac);
            refR[k] += w * NimbInterpolation::linear (rightRing.data(), capacity, idx, frac);
        }
    }
    if (total < 0.05f)
        return grain.position;

    float energyL = 0.0f, energyR = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        energyL += refL[k] * refL[k];
        energyR += refR[k] * refR[k];
    }
    const bool useRight = energyL < energyR;
    const float* ref = useRight ? refR : refL;
    const std::vector<float>& ring = useRight ? rightRing : leftRing;
    const float energy = useRight ? energyR : energyL;
    if (energy < 1.0e-10f)
        return grain.position;

    const int r = (int) (0.012 * rate);
    const int lo = std::max (grain.length - lookBack + 1, -r);
    const int hi = std::min (available - lookBack, r);
    if (lo >= hi)
        return grain.position;

    auto score = [&] (int shift)
    {
        const int start = (((now - lookBack - shift) % capacity) + capacity) % capacity;
        float dot = 0.0f, power = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            const float x = ring[(size_t) ((start + k * step) % capacity)];
            dot += x * ref[k];
            power += x * x;
        }
        return power < 1.0e-10f ? -2.0f : dot / std::sqrt (energy * power);
    };

    int best = 0;
    float bestScore = score (0);
    for (int shift = lo; shift <= hi; shift += step)
        if (const float sc = score (shift); sc > bestScore)
        {
            best = shift;
            bestScore = sc;
        }
    const int fineFrom = std::max (best - step + 1, lo), fineTo = std::min (best + step - 1, hi);
    for (int shift = fineFrom; shift <= fineTo; ++shift)
        if (const float sc = score (shift); sc > bestScore)
        {
            best = shift;
            bestScore = sc;
        }

    return (double) ((((now - lookBack - best) % capacity) + capacity) % capacity);
}
