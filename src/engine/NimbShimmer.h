#pragma once

#include "dsp/NimbAllPass.h"
#include "dsp/NimbIdleGate.h"
#include "dsp/NimbSmoother.h"
#include <array>
#include <vector>

/** The Original shimmer loop on the framework reverb's return. Unheard for
    a second (amount 0), the loop is cleared and stops running until it is
    heard again. */
class NimbShimmer
{
public:
    struct Settings
    {
        float amount = 0.0f;
        float feedback = 0.35f;
        float damping = 6500.0f; // Hz
        int interval = 1;        // 0 fifth, 1 octave, 2 octave + fifth
    };

    void prepare (double sampleRate);
    void reset();
    void begin (const Settings& settings);
    /** Ends every ramp at the targets of the last begin (the start of play). */
    void settle() noexcept;
    void tick (float& left, float& right);

    /** The pitch ratio of an interval choice (clamped to the three choices). */
    static float intervalRatio (int interval) noexcept;

private:
    void clearLoop() noexcept;
    float preShiftCoefficient (float damping, float ratio) noexcept;
    float postCoefficient (float damping) noexcept;

    double sampleRate = 48000.0;
    double phase = 0.0;
    double window = 0.16 * 48000.0;
    int length = 0, writeIndex = 0;
    std::array<std::vector<float>, 2> shifter;
    std::array<float, 2> feedbackValue {}, pre1 {}, pre2 {}, post1 {}, post2 {};
    std::array<std::array<NimbAllPass, 4>, 2> allPasses;
    NimbSmoother amount, feedback, damping, ratio;
    NimbIdleGate idleGate;

    // Coefficients are recomputed only when their inputs move.
    float lastPreDamping = -1.0f, lastPreRatio = -1.0f, cachedPre = 0.0f;
    float lastPostDamping = -1.0f, cachedPost = 0.0f;
};
