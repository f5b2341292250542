#pragma once

#include "engine/NimbShimmer.h"
#include "engine/dsp/NimbAllPass.h"
#include "engine/dsp/NimbSmoother.h"
#include <array>
#include <vector>

/** The Original shimmer loop written straight from its formulas (four
    cosines a sample): the reference the optimised NimbShimmer is measured against. */
class NimbShimmerReference
{
public:
    using Settings = NimbShimmer::Settings;

    void prepare (double sampleRate);
    void reset();
    void begin (const Settings& settings);
    void tick (float& left, float& right);

private:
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

    // Coefficients are recomputed only when their inputs move.
    float lastPreDamping = -1.0f, lastPreRatio = -1.0f, cachedPre = 0.0f;
    float lastPostDamping = -1.0f, cachedPost = 0.0f;
};
