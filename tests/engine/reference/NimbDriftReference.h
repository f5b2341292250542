#pragma once

#include "engine/NimbDrift.h"
#include "engine/dsp/NimbSmoother.h"
#include <array>
#include <vector>

/** The Drift stage as it was before its sines became polynomials and its resting
    state was skipped: the plain reference NimbDrift is held to. */
class NimbDriftReference
{
public:
    using Settings = NimbDrift::Settings;

    void prepare (double sampleRate);
    void reset();
    void begin (const Settings& settings);
    /** Ends every ramp at the targets of the last begin (the start of play). */
    void settle() noexcept;
    /** refined is the engine's character cross-fade; modulationCents adds to the depth. */
    void tick (float& left, float& right, float refined, float modulationCents);

    /** The read offset behind the write head, in samples, of the last tick (left, right). */
    double lastDelay (int channel) const noexcept { return delays[(size_t) (channel & 1)]; }

private:
    double sampleRate = 48000.0;
    double angle = 0.0;
    double baseDelay = 0.07 * 48000.0;
    float envelopeCoefficient = 0.0f;
    int length = 0, writeIndex = 0;
    std::array<std::vector<float>, 2> buffers;
    float active = 0.0f;
    NimbSmoother depth, rate, wander, stereo, gate;
    std::array<double, 2> delays {};
    /** Each channel's offset from the centre delay. It follows the movement
        with a slope bounded by the effective depth, so a rate, stereo, wander
        or depth change can never bend the pitch further than the depth. */
    std::array<double, 2> offsets {};
    bool primed = false; // the offsets start on the movement itself
};
