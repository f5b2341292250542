#pragma once

#include "NimbCaptureStore.h"
#include "NimbDrift.h"
#include "NimbFinalEffects.h"
#include "NimbFragments.h"
#include "NimbGrainCloud.h"
#include "NimbModulation.h"
#include "NimbOriginalRoom.h"
#include "NimbPreserve.h"
#include "NimbShimmer.h"
#include "NimbSilk.h"
#include "NimbSpace.h"
#include "NimbStutter.h"
#include "NimbTone.h"
#include "dsp/NimbIdleGate.h"
#include "dsp/NimbSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>

/** The sound engine, the signal path of one sample: the fragment cloud
    (NimbGrainCloud), the reverb returns, motion, tone, drift, the dry/processed
    mix, the final effects, the rhythm stage and the output gain. Runs on the
    audio thread; allocates only in prepare. */
class NimbEngine
{
public:
    /** Every parameter value of one block, converted, plus the Wet solo switch. */
    struct Settings
    {
        float transform = 0.65f;
        float space = 0.65f;
        float motion = 0.3f;
        float tone = 0.45f;
        float mix = 0.75f;
        float outputGain = 1.0f; // linear
        bool freeze = false;
        bool sync = true;
        bool wetSolo = false;
        int division = 2;
        float decay = 0.0f;
        float predelay = 0.0f; // ms
        float width = 1.0f;
        float motionRate = 0.37f; // Hz
        float motionPhase = 0.0f; // degrees
        float stereoPhase = 0.0f; // degrees
        float lowCut = 35.0f;     // Hz
        float highCut = 20000.0f; // Hz
        float drive = 0.0f;       // dB
        float grainLength = 1.0f;
        float grainSpread = 1.0f;
        float grainDensity = 1.0f;
        bool refined = false;
        float grainShape = 0.5f;
        float grainPosition = 0.0f;
        float transient = 0.0f;
        float motionBreath = 1.0f;
        float shimmerSilk = 0.65f;
        float shimmerLow = 240.0f; // Hz
        NimbSpace::Settings spaceSettings;
        NimbModulation::Settings modulation;
        int shape = 0;
        NimbStutter::Settings stutter;
        NimbShimmer::Settings shimmer;
        NimbDrift::Settings drift;
        NimbFinalEffects::Settings finalEffects;
    };

    /** One fragment voice. Idle while age >= length. */
    using Grain = NimbGrain;

    static constexpr int numGrains = NimbFragments::count;

    NimbEngine();

    void prepare (double sampleRate);
    void reset (bool keepFrozen);
    /** A non-finite value in settings counts as that field's default. */
    void process (juce::AudioBuffer<float>& buffer, const Settings& settings, double bpm, double ppq, bool isPlaying);

    /** Loads held audio into the capture ring and holds it. Audio thread. */
    void restoreClip (const NimbClip& clip) { cloud.restore (clip); }

    /** See NimbGrainCloud::coherentPosition. */
    double coherentPosition (const Grain& grain, int lookBack, int now, int available) const
    {
        return cloud.coherentPosition (grain, lookBack, now, available);
    }

    void setCaptureStore (NimbCaptureStore* store) noexcept { cloud.setCaptureStore (store); }

    bool isFrozen() const noexcept { return cloud.isFrozen(); }
    int frozenSamples() const noexcept { return cloud.frozenSamples(); }
    float protectPeak() const noexcept { return blockProtectPeak; }
    const NimbModulation::TargetOutputs& modulationOutput() const noexcept { return modOutput; }
    const NimbModulation::Display& modulationDisplay() const noexcept { return modulation.display(); }
    float duckGain() const noexcept { return space.duckGain(); }
    double sampleRate() const noexcept { return rate; }
    const Grain& grain (int index) const noexcept { return cloud.grain (index); }

private:
    enum SmootherIndex
    {
        sTransform, sSpace, sMotion, sTone, sMix, sOutputGain, sFreeze, sPredelay, sWidth,
        sLowCut, sHighCut, sDrive, sMotionRate, sMotionPhase, sStereoPhase, sShapeFade,
        sGrainLength, sGrainSpread, sGrainDensity, sRefined, sGrainShape, sGrainPosition,
        sTransient, sMotionBreath, numSmoothers
    };

    struct Frame; // one sample's smoothed values, see the .cpp

    void setSmootherTargets (const Settings& s);
    void decideFreeze (bool freezeOn);
    float lfoValue (double phase, float fade) const noexcept;
    void lfoPair (float fade, float start, float stereo, float (&values)[2]) const noexcept;
    void beginLfo (const Settings& s, double bpm, double ppq, bool isPlaying);
    int originalRoomSamples (int numSamples) const noexcept;
    void spaceStage (const Frame& f, float fgL, float fgR, float level, float& retL, float& retR);

    float blockProtectPeak = 0.0f;
    NimbModulation::TargetOutputs modOutput {};
    double rate = 48000.0;
    double lfoPhase = 0.0;
    bool firstBlock = true;
    NimbGrainCloud cloud;
    NimbPreserve preserve;
    NimbSmoother wetSolo;
    int signalCount = -1;
    std::array<NimbSmoother, numSmoothers> smoothers;
    NimbSpace space;
    NimbSilk silk;
    NimbModulation modulation;
    int currentShape = 0, previousShape = 0;
    NimbFinalEffects finalEffects;
    NimbShimmer shimmer;
    NimbDrift drift;
    NimbOriginalRoom originalRoom;
    NimbStutter stutter;
    std::vector<float> predelayLeft, predelayRight;
    int predelayWrite = 0;
    NimbIdleGate refinedReturnGate; // Space at 0 in Refined: the room and Silk rest

    NimbTone toneStage;

    // Per-block values the sample loop needs.
    double syncedLfoRate = 0.0;
    bool lfoSynced = false;

    /** A jump of the Motion LFO between blocks (a host phase that moved with a
        new division, a shape change in the middle of the shape fade) is not
        heard as a step: the difference is added back and faded out. */
    float lfoOffset[2] {};
    float lfoDeclick = 0.0f, lfoDeclickStep = 1.0f;
};
