#pragma once

#include "dsp/NimbSmoother.h"
#include <array>
#include <vector>

/** A slow pitch wander of the processed branch (modulated delay). */
class NimbDrift
{
public:
    struct Settings
    {
        float depth = 0.0f;   // cents
        float rate = 0.2f;    // Hz
        float wander = 0.5f;
        float stereo = 0.5f;
    };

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
    /** Moves the write head and the angle on by one sample at r Hz. */
    void advance (float r) noexcept;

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
