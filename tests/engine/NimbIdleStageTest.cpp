// Shimmer and Silk stop working when nothing of them is heard: after a
// second at a mix amount of 0 their loops are cleared and skipped, and they
// come back from that clean state, without a click and without allocating.
#include "engine/NimbShimmer.h"
#include "engine/NimbSilk.h"
#include "helpers/NimbAllocationCounter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;

struct Stage
{
    const char* name;
    std::function<void (float amount)> begin;
    std::function<void (float&, float&)> tick;
};

Stage silkStage (std::shared_ptr<NimbSilk> silk)
{
    silk->prepare (sampleRate);
    return { "Silk", [silk] (float a) { silk->begin (a, 0.5f, 6500.0f, 1, 0.65f, 240.0f); },
             [silk] (float& l, float& r) { silk->tick (l, r, 0.0f); } };
}

Stage shimmerStage (std::shared_ptr<NimbShimmer> shimmer)
{
    shimmer->prepare (sampleRate);
    return { "Shimmer", [shimmer] (float a) { shimmer->begin ({ a, 0.5f, 6500.0f, 1 }); },
             [shimmer] (float& l, float& r) { shimmer->tick (l, r); } };
}

float sineAt (int i) { return (float) (0.5 * std::sin (2.0 * 3.141592653589793 * 440.0 * i / sampleRate)); }
} // namespace

TEST (NimbIdleStage, UnheardForASecondTheLoopStopsAndComesBackClean)
{
    for (const auto& stage : { silkStage (std::make_shared<NimbSilk>()), shimmerStage (std::make_shared<NimbShimmer>()) })
    {
        NimbAllocationCounter counter;
        int i = 0;
        stage.begin (0.8f);
        for (; i < 48000; ++i) // the loop fills
        {
            float l = sineAt (i), r = l;
            stage.tick (l, r);
        }

        stage.begin (0.0f);
        for (const int end = i + 72000; i < end; ++i)
        {
            const float x = sineAt (i);
            float l = x, r = x;
            stage.tick (l, r);
            if (i >= 48000 + 9600) // once the amount has ramped down, the input passes exactly
            {
                ASSERT_EQ (l, x) << stage.name << " sample " << i;
                ASSERT_EQ (r, x) << stage.name << " sample " << i;
            }
        }

        // Turned up on silence: a loop that had kept running would play its tail now.
        stage.begin (1.0f);
        double energy = 0.0;
        for (int n = 0; n < 9600; ++n, ++i)
        {
            float l = 0.0f, r = 0.0f;
            stage.tick (l, r);
            energy += (double) l * l + (double) r * r;
        }
        EXPECT_EQ (energy, 0.0) << stage.name;

        // Unheard again, then back on a playing input: the glow fades in.
        stage.begin (0.0f);
        for (const int end = i + 60000; i < end; ++i)
        {
            float l = sineAt (i), r = l;
            stage.tick (l, r);
        }
        stage.begin (1.0f);
        float previous = sineAt (i - 1), largestStep = 0.0f;
        for (const int end = i + 24000; i < end; ++i)
        {
            float l = sineAt (i), r = l;
            stage.tick (l, r);
            largestStep = std::max (largestStep, std::abs (l - previous));
            previous = l;
        }
        EXPECT_LT (largestStep, 0.06f) << stage.name; // the input's own largest step is 0.029
        EXPECT_EQ (counter.allocations(), 0u) << stage.name;
        EXPECT_EQ (counter.frees(), 0u) << stage.name;
    }
}
