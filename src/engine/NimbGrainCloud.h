#pragma once

#include "NimbCaptureStore.h"
#include "NimbClip.h"
#include "NimbFragments.h"
#include "dsp/NimbRandom.h"

#include <vector>

/** The fragment cloud: a rolling four-second capture of the input and its
    attack envelope, the moment Freeze holds, up to 32 fragments placed in
    it (Original or Refined placement, with a start that lines up with the
    fragments already sounding) and their summed output. Audio thread;
    allocates only in prepare. */
class NimbGrainCloud
{
public:
    using Grain = NimbGrain;
    static constexpr int numGrains = NimbFragments::count;

    /** What the capture holds at most: 12 dB over full scale, so a huge
        (finite) input sample cannot overflow what follows. */
    static constexpr float sampleLimit = 4.0f;

    /** One sample's smoothed controls of the cloud. */
    struct Controls
    {
        float transform, grainLength, grainSpread, grainDensity, refined, grainShape, grainPosition;
        float positionModulation, shapeModulation;
    };

    void prepare (double sampleRate);
    /** Empties the cloud; with keepFrozen a held moment stays held. */
    void reset (bool keepFrozen);
    void setCaptureStore (NimbCaptureStore* store) noexcept { captureStore = store; }

    /** Writes one input sample and its attack value, unless frozen. */
    void capture (float left, float right, float attack, float level) noexcept;
    /** Holds the capture when Freeze turns on over enough recent audio
        (publishing it to the capture store), releases it when Freeze is off. */
    void decideFreeze (bool freezeOn);
    /** Loads held audio into the capture and holds it. */
    void restore (const NimbClip& clip);

    /** Starts a fragment when one is due and sums every sounding one. */
    void tick (const Controls& controls, NimbFragments::Sums& sums);

    /** A start position for a new Refined fragment that lines up with the
        fragments already sounding (cross-correlation over a short window). */
    double coherentPosition (const Grain& grain, int lookBack, int now, int available) const;

    bool isFrozen() const noexcept { return frozen; }
    int frozenSamples() const noexcept { return frozenCount; }
    /** The capture's length in samples (four seconds and one). */
    int size() const noexcept { return capacity; }
    /** How full the cloud has become since the last reset (0..1, never falls). */
    float fillLevel() const noexcept { return fillPeak; }
    const Grain& grain (int index) const noexcept { return grains[(size_t) index]; }

private:
    void spawn (const Controls& c);
    void publish();

    NimbCaptureStore* captureStore = nullptr;
    double rate = 48000.0;
    int capacity = 0;
    int writeIndex = 0;
    int captured = 0;
    int grainTimer = 0;
    int frozenWriteIndex = 0;
    int frozenCount = 0;
    int silentRun = 0;
    bool frozen = false;
    float fillPeak = 0.0f;
    NimbRandom random;
    std::vector<float> envelopeRing, leftRing, rightRing;
    NimbFragments::Grains grains;
    NimbFragments::Renderer renderFragments = &NimbFragments::render; // chosen for the machine at prepare
};
