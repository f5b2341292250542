#pragma once

#include "NimbSpaceNetwork.h"
#include "dsp/NimbSmoother.h"

#include <array>
#include <vector>

/** The Refined room: input diffusion, an eight-line feedback delay network,
    a swell stage and input ducking.

    The eight lines run side by side in SIMD lanes (NimbSpaceNetwork), their
    state kept as arrays of eight. Every delay buffer carries one sample before
    and two after its ring, mirrored from the other end, so a cubic read is
    four neighbouring samples with no wrapping. The swell stage costs nothing while Swell is 0, where its blend is
    0, and returns from empty lines when Swell is raised again. */
class NimbSpace
{
public:
    struct Settings
    {
        float tail = 5.5f;       // seconds to -60 dB at low frequency
        float size = 0.65f;
        float damping = 6500.0f; // Hz
        float diffusion = 0.75f;
        float swell = 0.0f;      // ms
        float duck = 0.0f;
        float release = 450.0f;  // ms
    };

    void prepare (double sampleRate);
    void reset();
    void begin (const Settings& settings);
    /** Ends every ramp at the targets of the last begin (the start of play). */
    void settle() noexcept;
    /** Replaces left/right with the wet output; level drives the ducking. */
    void tick (float& left, float& right, float level, bool applyDuck);

    /** A sample in which the room is not heard: the settings glide and the
        ducking follows the level, the room itself does no work. */
    void idle (float level) noexcept;

    /** Empties the room (lines, diffusers, swell) and leaves the ducking and
        the settings as they are. */
    void clear() noexcept;

    /** The current ducking gain (1 = no reduction). */
    float duckGain() const noexcept { return duck; }

    /** The follower's current input level estimate. */
    float duckEnvelope() const noexcept { return envelope; }

private:
    static constexpr int numLines = NimbSpaceNetwork::lines;
    static constexpr int numStages = 4;
    static constexpr int guardBefore = NimbSpaceNetwork::guardBefore, guardAfter = NimbSpaceNetwork::guardAfter;

    enum SmootherIndex { sTail, sSize, sDamping, sDiffusion, sSwell, sDuck, sRelease, numSmoothers };

    /** A ring of `size` samples inside a shared store, framed by guards that
        mirror its other end: data[-1] = data[size - 1], data[size] = data[0],
        data[size + 1] = data[1]. */
    struct Ring
    {
        float* data = nullptr;
        int size = 0;
        int index = 0; // the next write

        /** Writes at the index (and its mirror) and advances it. */
        void push (float value) noexcept;
        /** The four samples around position (index - delay, wrapped) and the
            fraction between the second and third of them. */
        const float* taps (double delay, float& fraction) const noexcept;
    };

    struct Stage
    {
        std::vector<float> buffer;
        int index = 0;
    };

    /** This sample's settings, each one step further along its ramp. */
    struct Values
    {
        float tail, size, damping, diffusion, swell, duckAmount, release;
    };

    /** Advances the settings and their coefficients and the duck follower. */
    Values advance (float level) noexcept;
    void swellPair (float& left, float& right, double swellSamples, float blend) noexcept;
    /** Swell at 0: empties the swell lines a slice per sample instead of running them. */
    void quietSwell() noexcept;
    /** Gives each of `count` rings its own stretch of the store, guards around it. */
    template <typename SizeOf>
    static void layOut (std::vector<float>& store, Ring* rings, int count, SizeOf sizeOf);

    double sampleRate = 48000.0;

    // The delay network: the lines' store and their state.
    std::vector<float> lineStore;
    NimbSpaceNetwork network;
    NimbSpaceNetwork::Kernel networkKernel = nullptr; // chosen for the machine at prepare

    std::array<std::array<Stage, numStages>, 2> diffusers; // [channel][stage]

    std::vector<float> swellStore;
    std::array<Ring, 2 * numStages> swells; // [channel x numStages + stage]
    bool swellQuiet = true;  // Swell is 0: the stage is skipped
    size_t swellCleared = 0; // samples of swellStore emptied since the stage went quiet

    std::array<NimbSmoother, numSmoothers> smoothers;

    float envelope = 0.0f;
    float duck = 1.0f;

    // Coefficients that only change while their smoothed input moves; each is
    // recomputed from the same expression when its input differs from the
    // value it was last computed for, so the output is unaffected.
    float attackCoefficient = 0.0f; // 3 ms follower attack
    float fallCoefficient = 0.0f;   // 5 ms duck-gain fall
    float lastDamping = -1.0f;
    float lastRelease = -1.0f, releaseCoefficient = 0.0f;
    float lastTail = -1.0f;
};
