#pragma once

#include "NimbPitch.h"
#include "dsp/NimbAllPass.h"
#include "dsp/NimbIdleGate.h"
#include "dsp/NimbSmoother.h"
#include <array>
#include <vector>

/** The Refined shimmer: a pitch-shifted, diffused glow on the Space return.
    Unheard for a second (amount plus modulation at or below 0), the loop is
    cleared and stops running until it is heard again. */
class NimbSilk
{
public:
    void prepare (double sampleRate);
    void reset();
    void begin (float amount, float feedback, float damping, int interval, float silk, float lowCut);
    /** Ends every ramp at the targets of the last begin (the start of play). */
    void settle() noexcept;
    /** modulation is added to the amount (the Flow/Follow "Shimmer" route). */
    void tick (float& left, float& right, float modulation);

private:
    void updateCoefficients (float damping, float ratio, float silk, float lowCut) noexcept;
    void clearLoop() noexcept;

    NimbPitch pitch;
    double sampleRate = 48000.0;
    std::array<std::array<NimbAllPass, 4>, 2> allPasses;
    std::array<float, 2> previousIn {}, previousOut {}, feedbackValue {};
    std::array<std::array<float, 4>, 2> pre {};
    std::array<std::array<float, 2>, 2> post {};
    NimbSmoother amount, feedback, damping, ratio, silk, lowCut;
    NimbIdleGate idleGate;

    // Coefficients are recomputed only when their inputs move.
    float lastDamping = -1.0f, lastRatio = -1.0f, lastSilk = -1.0f, lastLowCut = -1.0f;
    float lowCutCoefficient = 0.0f, preCoefficient = 0.0f, postCoefficient = 0.0f;
};
