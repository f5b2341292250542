// The inlined sine, cosine and tanh against the C library in double precision,
// over dense grids: the bounds stated in NimbFastMath.h hold everywhere tried.
#include "engine/dsp/NimbFastMath.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

/** Calls `visit` for every float from `low` to `high` whose bit pattern is a
    multiple of `stride` apart (both signs when `low` is negative). */
void forFloats (float low, float high, std::uint32_t stride, const std::function<void (float)>& visit)
{
    // The bit pattern is read through memcpy rather than a pointer cast. For non-negative floats
    // the pattern grows with the value, so stepping it walks the magnitudes upward in order.
    auto bitsOf = [] (float x) { std::uint32_t b; std::memcpy (&b, &x, sizeof b); return b; };
    auto fromBits = [] (std::uint32_t b) { float x; std::memcpy (&x, &b, sizeof x); return x; };
    // The walk starts at +0.0 and covers only non-negative patterns; negative values are reached
    // through -x below. A stride such as 4099 lands in every exponent, with many mantissas in
    // each.
    for (std::uint32_t b = 0; b <= bitsOf (high); b += stride)
    {
        const float x = fromBits (b);
        visit (x);
        // When low is at or below zero, zero is visited as both +0 and -0. For example, low = -1e7
        // mirrors every positive x up to 1e7.
        if (-x >= low)
            visit (-x);
    }
}

struct TurnCase
{
    const char* name;
    std::function<float (float)> fast;
    std::function<double (double)> reference;
};
} // namespace

TEST (NimbFastMath, SineAndCosineOfTurnsWithin2e7)
{
    const TurnCase cases[] = {
        { "sin", [] (float t) { return nimbSinTurns (t); }, [] (double t) { return std::sin (twoPi * t); } },
        { "cos", [] (float t) { return nimbCosTurns (t); }, [] (double t) { return std::cos (twoPi * t); } },
    };
    for (const auto& c : cases)
    {
        double worst = 0.0;
        auto check = [&] (float t)
        {
            // The reference reduces t exactly in double before the 2 pi.
            const double r = (double) t - std::nearbyint ((double) t);
            // The reference takes only the fractional turn r in [-0.5, 0.5], so its double sine
            // keeps full accuracy. Above 2^23 every float is an integer, so r = 0 and the expected
            // results are exactly 0 for sine and 1 for cosine.
            worst = std::max (worst, std::abs ((double) c.fast (t) - c.reference (r)));
        };
        // Both i and the power-of-two scale are exact in float, so each phase is exactly i / 2^21.
        for (int i = -(1 << 22); i <= (1 << 22); ++i) // [-2, 2] every 2^-21 turn
            check ((float) i * 0x1p-21f);
        forFloats (-1.0e7f, 1.0e7f, 4099, check); // every magnitude, both signs
        EXPECT_LE (worst, 2.0e-7) << c.name;

        // The double-precision phase is reduced before it is rounded to a float.
        double worstDouble = 0.0;
        for (double t = -3000.0; t < 3000.0; t += 0.000731)
        {
            // The double overload is called directly because TurnCase::fast takes a float. Near t
            // = 3000 floats are 2^-12 turns apart, so rounding the phase first could cost about
            // 1.5e-3, far above the bound.
            const float fast = c.name[0] == 's' ? nimbSinTurns (t) : nimbCosTurns (t);
            // Computing sin(2 pi t) in double without reducing t first loses only about 1e-12 at t
            // = 3000, which is negligible against the bound.
            worstDouble = std::max (worstDouble, std::abs ((double) fast - c.reference (t)));
        }
        EXPECT_LE (worstDouble, 2.0e-7) << c.name << " (double phase)";

        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() })
        {
            EXPECT_TRUE (std::isnan (c.fast (bad))) << c.name;
            // Both the float and the double overloads must give NaN for NaN and for either
            // infinity.
            EXPECT_TRUE (std::isnan (c.name[0] == 's' ? nimbSinTurns ((double) bad) : nimbCosTurns ((double) bad)));
        }
    }
}

TEST (NimbFastMath, PreciseSineAndRaisedCosineWithinTheirBounds)
{
    double worstPrecise = 0.0, worstRaised = 0.0;
    for (double t = -3000.0; t < 3000.0; t += 0.000731) // reduced exactly before the 2 pi
        worstPrecise = std::max (worstPrecise, std::abs (nimbSinTurnsPrecise (t) - std::sin (twoPi * (t - std::nearbyint (t)))));
    for (int i = 0; i <= (1 << 22); ++i)
    {
        const double x = (double) i / (1 << 22);
        const double reference = 0.5 - 0.5 * std::cos (3.14159265358979323846 * x);
        // The float overload is compared with the reference at the float-rounded x, so rounding
        // the argument is not counted as error.
        worstRaised = std::max ({ worstRaised, std::abs ((double) nimbRaisedCosine (x) - reference),
                                  std::abs ((double) nimbRaisedCosine ((float) x) - (0.5 - 0.5 * std::cos (3.14159265358979323846 * (double) (float) x))) });
    }
    EXPECT_LE (worstPrecise, 1.0e-12);
    EXPECT_LE (worstRaised, 2.0e-7);
    EXPECT_EQ (nimbRaisedCosine (0.0f), 0.0f);
    EXPECT_EQ (nimbRaisedCosine (1.0f), 1.0f);
}

TEST (NimbFastMath, TanhWithinBoundsOddAndSaturating)
{
    double worstAbsolute = 0.0, worstRelative = 0.0;
    bool odd = true, finite = true;
    forFloats (-3.4e38f, 3.4e38f, 61, [&] (float x)
    {
        const float y = nimbTanh (x);
        const double reference = std::tanh ((double) x);
        worstAbsolute = std::max (worstAbsolute, std::abs ((double) y - reference));
        // The reference is 0 at zero, so the relative error is skipped there to avoid dividing by
        // zero.
        if (x != 0.0f)
            worstRelative = std::max (worstRelative, std::abs ((double) y - reference) / std::abs (reference));
        // Oddness is checked bit for bit, and signbit also covers -0.
        odd = odd && nimbTanh (-x) == -y && std::signbit (y) == std::signbit (x);
        finite = finite && std::isfinite (y) && std::abs (y) <= 1.0f;
    });
    for (int i = -(1 << 22); i <= (1 << 22); ++i) // [-12, 12] evenly, across the switch at 0.625
    {
        const float x = (float) i * (12.0f / (float) (1 << 22));
        worstAbsolute = std::max (worstAbsolute, std::abs ((double) nimbTanh (x) - std::tanh ((double) x)));
    }
    EXPECT_LE (worstAbsolute, 2.0e-7);
    EXPECT_LE (worstRelative, 4.0e-7);
    EXPECT_TRUE (odd);
    EXPECT_TRUE (finite);

    const float inf = std::numeric_limits<float>::infinity();
    // 1 - tanh(10) is about 4e-9, below half the float spacing under 1 (about 3e-8), so 1.0f is
    // the correctly rounded result from 10 upward.
    for (float x : { 10.0f, 10.5f, 1.0e6f, std::numeric_limits<float>::max(), inf })
    {
        EXPECT_EQ (nimbTanh (x), 1.0f) << x;
        EXPECT_EQ (nimbTanh (-x), -1.0f) << x;
    }
    EXPECT_TRUE (std::isnan (nimbTanh (std::numeric_limits<float>::quiet_NaN())));
}
