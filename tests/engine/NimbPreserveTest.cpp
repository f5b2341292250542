/*
 * Checks an attack detector: NimbPreserve::tick takes a rectified level once per sample and
 * returns a value that rises towards 1 on a sharp rise and falls back to 0 afterwards. Each test
 * feeds a 440 Hz sine under a chosen envelope through detect and checks the output's peaks over
 * windows: a fast lift at any amplitude, no trigger on slow swells or fades, a minimum gap between
 * detected attacks, indifference to NaN and infinities, and reset.
 */
#include "engine/NimbPreserve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586476925286766559;

// Converts milliseconds to samples at 48 kHz, rounded: ms(200.3) is 9614.
int ms (double milliseconds) { return (int) std::lround (milliseconds * 0.001 * rate); }

/** |440 Hz sine| under an amplitude envelope given per sample. */
template <typename Envelope>
std::vector<float> detect (NimbPreserve& preserve, int length, Envelope envelope)
{
    std::vector<float> out ((size_t) length);
    for (int n = 0; n < length; ++n)
    {
        const double level = envelope (n) * std::sin (twoPi * 440.0 * n / rate);
        // The level is full-wave rectified, so the detector sees a ripple at 880 Hz rather than a
        // sign change.
        out[(size_t) n] = preserve.tick ((float) std::abs (level));
    }
    return out;
}

float largest (const std::vector<float>& x, int from, int to)
{
    float m = 0.0f;
    for (int n = from; n < to; ++n)
        m = std::max (m, x[(size_t) n]);
    return m;
}

// Returned by value, so each test gets its own detector in the just-prepared state.
NimbPreserve prepared()
{
    NimbPreserve p;
    p.prepare (rate);
    return p;
}
} // namespace

TEST (NimbPreserve, SharpAttacksLiftTheOutputWithinAboutAMillisecond)
{
    const double amplitudes[] = { 0.02, 0.3, 1.0, 6.0 };
    for (double amplitude : amplitudes)
    {
        auto preserve = prepared();
        const int onset = ms (200.3);
        const auto out = detect (preserve, ms (600), [&] (int n) { return n < onset ? 0.0 : amplitude; });

        // Nothing may be reported during the leading silence.
        EXPECT_EQ (largest (out, 0, onset), 0.0f);
        int lifted = onset;
        while (lifted < (int) out.size() && out[(size_t) lifted] < 0.5f)
            ++lifted;
        // Across a 300-fold range of amplitudes, the output must pass 0.5 within 2 ms (96 samples)
        // of the onset and exceed 0.99 within 10 ms.
        EXPECT_LE (lifted - onset, ms (2.0)) << amplitude;
        EXPECT_GT (largest (out, onset, onset + ms (10)), 0.99f) << amplitude;

        // Held for seven 1 ms hops, then released over 35 ms.
        EXPECT_LT (out[(size_t) (onset + ms (60))], 0.3f) << amplitude;
        // By the end, about 400 ms after the onset, the output is below 0.001 even though the sine
        // keeps playing.
        EXPECT_LT (out.back(), 1.0e-3f) << amplitude;
    }
}

TEST (NimbPreserve, SlowSwellsNeverTrigger)
{
    auto preserve = prepared();
    // A steady note (its onset is detected and released), then a 24 dB swell over two seconds.
    const int steady = ms (500);
    const auto out = detect (preserve, steady + ms (2000), [&] (int n)
    {
        // Rising 1.2 decades in amplitude is a 24 dB swell.
        return n < steady ? 0.05 : 0.05 * std::pow (10.0, 1.2 * (n - steady) / (double) ms (2000));
    });
    EXPECT_GT (largest (out, 0, ms (20)), 0.9f);
    // Only the start at sample 0 counts as an attack; from 50 ms before the swell onward, the
    // output stays under 0.01.
    EXPECT_LT (largest (out, steady - ms (50), (int) out.size()), 0.01f);

    // So does a linear fade from a quiet bed.
    auto pad = prepared();
    // A linear rise from 0.1 to 0.5 over 1.5 s, starting at sample 0.
    const auto padOut = detect (pad, ms (1500), [&] (int n) { return 0.1 + 0.4 * n / (double) ms (1500); });
    EXPECT_LT (largest (padOut, ms (300), (int) padOut.size()), 0.01f);
}

TEST (NimbPreserve, ASecondAttackNeedsNinetyMilliseconds)
{
    struct Case { double gapMs; bool detected; };
    // Two 10 ms bursts at 0.5: the second must not push the output past 0.6 when the gap is 50 or
    // 80 ms, and must do so at 120 and 300 ms.
    const Case cases[] = { { 50.0, false }, { 80.0, false }, { 120.0, true }, { 300.0, true } };
    for (const auto& c : cases)
    {
        auto preserve = prepared();
        const int first = ms (100), second = first + ms (c.gapMs);
        const auto out = detect (preserve, second + ms (50), [&] (int n)
        {
            const bool inFirst = n >= first && n < first + ms (10);
            const bool inSecond = n >= second && n < second + ms (10);
            return inFirst || inSecond ? 0.5 : 0.0;
        });
        ASSERT_GT (largest (out, first, first + ms (5)), 0.9f);
        EXPECT_EQ (largest (out, second, second + ms (5)) > 0.6f, c.detected) << c.gapMs << " ms";
    }
}

TEST (NimbPreserve, BrokenLevelsAreIgnoredAndResetStartsOver)
{
    auto preserve = prepared();
    auto twin = prepared(); // hears silence where the other hears broken values
    const float broken[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 0.0f };
    for (int n = 0; n < ms (50); ++n)
    {
        // NaN, plus infinity, minus infinity and 0, in turn, must each give exactly 0.
        ASSERT_EQ (preserve.tick (broken[n % 4]), 0.0f) << n;
        twin.tick (0.0f);
    }

    // Nothing was poisoned: a real attack is found exactly as by the twin.
    auto attack = [] (int n) { return n < ms (30) ? 0.0 : 0.4; };
    const auto heard = detect (preserve, ms (100), attack);
    // Identical outputs show that the broken values left the state exactly as silence would.
    EXPECT_EQ (heard, detect (twin, ms (100), attack));
    EXPECT_GT (largest (heard, ms (30), ms (35)), 0.9f);

    // After a reset the detector behaves as if just prepared.
    auto fresh = prepared();
    preserve.reset();
    // After reset, the output must match a freshly prepared detector sample for sample.
    EXPECT_EQ (detect (preserve, ms (100), attack), detect (fresh, ms (100), attack));
}
