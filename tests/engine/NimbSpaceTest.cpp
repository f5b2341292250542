/*
 * Checks the room's audible rules one at a time: ducking, line scaling by size, the swell blend,
 * the damping limit, reset, and staying finite under extreme settings and broken input. Every test
 * builds a Room, which calls prepare, then begin, then ticks silence, so the settings have arrived
 * before any measurement. Room::run feeds one sample per tick and records both channels.
 * lowBandDecaySeconds turns an impulse response into a reverberation time, so decay can be
 * compared with the tail setting.
 */
#include "engine/NimbSpace.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

/** A room whose 150 ms setting ramps have arrived, fed only silence so far. */
struct Room
{
    NimbSpace space;
    // Kept so that helpers outside the constructor can turn seconds into samples at the room's own
    // rate.
    double sampleRate;

    explicit Room (const NimbSpace::Settings& settings, double sr = rate) : sampleRate (sr)
    {
        space.prepare (sr);
        space.begin (settings);
        // 0.2 s of silence outlasts the 150 ms ramps; at 48 kHz that is 9600 ticks.
        run ((int) (0.2 * sr), [] (int) { return 0.0f; });
    }

    /** Feeds the same signal to both inputs (level = its magnitude). */
    template <typename Signal>
    Stereo run (int length, Signal signal, bool applyDuck = false)
    {
        Stereo out;
        out.left.resize ((size_t) length);
        out.right.resize ((size_t) length);
        for (int n = 0; n < length; ++n)
        {
            // tick rewrites l in place, but std::abs (l) is evaluated before the call, so the
            // level is the input's magnitude.
            float l = signal (n), r = l;
            space.tick (l, r, std::abs (l), applyDuck);
            out.left[(size_t) n] = l;
            out.right[(size_t) n] = r;
        }
        return out;
    }

    Stereo impulse (int length)
    {
        return run (length, [] (int n) { return n == 0 ? 1.0f : 0.0f; });
    }
};

NimbSpace::Settings settings (float tail = 5.5f, float size = 0.65f, float damping = 6500.0f, float diffusion = 0.75f,
                              float swell = 0.0f, float duck = 0.0f, float release = 450.0f)
{
    return { tail, size, damping, diffusion, swell, duck, release };
}

// The comparison is strict, so the default threshold of 0 finds the first sample that is not
// exactly zero; -1 means none.
int firstNonZero (const std::vector<float>& x, float threshold = 0.0f)
{
    for (size_t n = 0; n < x.size(); ++n)
        if (std::abs (x[n]) > threshold)
            return (int) n;
    return -1;
}

/** Reverberation time of the band around 250 Hz from the Schroeder decay
    curve between -5 and -35 dB, extrapolated to 60 dB. */
double lowBandDecaySeconds (const std::vector<float>& response, double sr)
{
    juce::IIRFilter band;
    band.setCoefficients (juce::IIRCoefficients::makeBandPass (sr, 250.0, 1.0));
    std::vector<double> energy (response.size());
    for (size_t n = 0; n < response.size(); ++n)
    {
        const double y = band.processSingleSampleRaw (response[n]);
        energy[n] = y * y;
    }
    // Backward integration: each energy[n] becomes the sum from n to the end, which is the
    // Schroeder decay curve.
    for (size_t n = energy.size() - 1; n > 0; --n)
        energy[n - 1] += energy[n];

    double t5 = -1.0, t35 = -1.0;
    for (size_t n = 0; n < energy.size(); ++n)
    {
        // Dividing by energy[0], the total, makes the curve start at 0 dB and fall monotonically.
        const double dB = 10.0 * std::log10 (energy[n] / energy[0]);
        if (t5 < 0.0 && dB <= -5.0)
            t5 = (double) n / sr;
        if (t35 < 0.0 && dB <= -35.0)
            t35 = (double) n / sr;
    }
    // Doubles the 30 dB span to 60 dB. For example, t5 = 0.1 s and t35 = 1.1 s give 2.0 s. A
    // threshold that is never crossed leaves its -1 in place, so the result falls outside any test
    // tolerance.
    return 2.0 * (t35 - t5);
}
} // namespace

TEST (NimbSpace, DuckZeroKeepsTheGainAtExactlyOne)
{
    // Both rooms have duck 0 and the shortest 30 ms release, and both get level 1. Only applyDuck
    // differs, so any gain other than 1 would show.
    Room ducked (settings (5.5f, 0.65f, 6500.0f, 0.75f, 0.0f, 0.0f, 30.0f));
    Room plain (settings (5.5f, 0.65f, 6500.0f, 0.75f, 0.0f, 0.0f, 30.0f));
    juce::Random noise (7);
    for (int n = 0; n < (int) rate; ++n)
    {
        const float x = n % 9000 < 300 ? 2.0f * noise.nextFloat() - 1.0f : 0.0f;
        float l1 = x, r1 = -x, l2 = x, r2 = -x;
        ducked.space.tick (l1, r1, 1.0f, true);
        plain.space.tick (l2, r2, 1.0f, false);
        // Exact equality: even a rounding error in the gain path would fail.
        ASSERT_EQ (ducked.space.duckGain(), 1.0f) << n;
        ASSERT_EQ (l1, l2) << n;
        ASSERT_EQ (r1, r2) << n;
    }
}

TEST (NimbSpace, DuckingFallsFastAndRecoversWithTheRelease)
{
    // Loud input: the follower approaches 1, so the gain heads for
    // -24 x 1 / 1.1 dB; the fall is a 3 ms follower feeding a 5 ms glide.
    const float fullReduction = std::pow (10.0f, -24.0f / 1.1f / 20.0f);
    // Feeds silent audio but the given level, and does not apply the duck, so only the follower
    // and gain evolve. The effect is cumulative across calls on the same room.
    auto duckAfter = [] (Room& room, float level, double seconds)
    {
        for (int n = 0; n < (int) (seconds * room.sampleRate); ++n)
        {
            float l = 0.0f, r = 0.0f;
            room.space.tick (l, r, level, false);
        }
        return room.space.duckGain();
    };

    Room fast (settings (5.5f, 0.65f, 6500.0f, 0.75f, 0.0f, 1.0f, 100.0f));
    Room slow (settings (5.5f, 0.65f, 6500.0f, 0.75f, 0.0f, 1.0f, 1000.0f));
    EXPECT_LT (duckAfter (fast, 1.0f, 0.005), 0.6f);
    // Fast has already had 5 ms, so this checks the gain 50 ms after the onset.
    EXPECT_NEAR (duckAfter (fast, 1.0f, 0.045), fullReduction, 0.01f);
    EXPECT_NEAR (duckAfter (slow, 1.0f, 0.05), fullReduction, 0.01f);

    float previous = fast.space.duckGain();
    // Twenty 50 ms steps of silence span one second, ten times the 100 ms release.
    for (int step = 0; step < 20; ++step)
    {
        const float g = duckAfter (fast, 0.0f, 0.05);
        EXPECT_GT (g, previous) << "silence lets the gain recover steadily";
        previous = g;
    }
    EXPECT_GT (previous, 0.95f);
    EXPECT_LT (duckAfter (slow, 0.0f, 1.0), 0.3f) << "a ten times longer release recovers far less in the same time";

    // Inside the room, the gain multiplies the output.
    Room applied (settings (5.5f, 0.65f, 6500.0f, 0.75f, 0.0f, 1.0f, 100.0f));
    Room unapplied (settings (5.5f, 0.65f, 6500.0f, 0.75f, 0.0f, 1.0f, 100.0f));
    for (int n = 0; n < (int) (0.3 * rate); ++n)
    {
        const float x = std::sin (0.05f * (float) n);
        float l1 = x, r1 = x, l2 = x, r2 = x;
        applied.space.tick (l1, r1, std::abs (x), true);
        unapplied.space.tick (l2, r2, std::abs (x), false);
        // Both rooms got identical settings and levels, so the unapplied room's gain equals the
        // applied room's gain. The product must match exactly.
        ASSERT_EQ (l1, l2 * unapplied.space.duckGain()) << n;
        ASSERT_EQ (r1, r2 * unapplied.space.duckGain()) << n;
    }
}

TEST (NimbSpace, SizeScalesTheLinesButNotTheDecayTime)
{
    struct Case { float size; double lengthScale; };
    const Case cases[] = { { 0.0f, 0.55 }, { 1.0f, 1.45 } };
    for (const auto& c : cases)
    {
        // Without diffusion the impulse reaches the shortest line's tap first.
        Room room (settings (2.0f, c.size, 6500.0f, 0.0f));
        const auto response = room.impulse ((int) (3.0 * rate));
        // The shortest line is 0.0311 s, scaled by size: 0.0311 × 48000 × 0.55 ≈ 821 samples at
        // size 0, and × 1.45 ≈ 2165 at size 1.
        const double shortestLine = 0.0311 * rate * c.lengthScale;
        EXPECT_NEAR (firstNonZero (response.left), shortestLine, 3.0) << "size " << c.size;

        // A 2 s tail must measure 2 s at both sizes on both channels. The lines grow, but the
        // feedback must compensate.
        EXPECT_NEAR (lowBandDecaySeconds (response.left, rate), 2.0, 0.2) << "size " << c.size;
        EXPECT_NEAR (lowBandDecaySeconds (response.right, rate), 2.0, 0.2) << "size " << c.size;
    }

    Room longTail (settings (6.0f, 0.3f, 6500.0f, 0.75f));
    // Seven seconds of response capture the 6 s tail past its -35 dB point.
    EXPECT_NEAR (lowBandDecaySeconds (longTail.impulse ((int) (7.0 * rate)).left, rate), 6.0, 0.6);
}

TEST (NimbSpace, SwellBlendsInOverItsFirstThirtyMilliseconds)
{
    // Right after the first echo leaves the network the swell lines are still
    // empty, so each all-pass passes -0.68 x its input: the swelled share is
    // 0.68^4 of the dry network output.
    const float cold = std::pow (0.68f, 4.0f);
    struct Case { float swell; float ratio; };
    // cold = 0.68^4 ≈ 0.214. Swell 15 ms is halfway through the 30 ms blend, so the ratio is 0.5 +
    // 0.5 × 0.214 ≈ 0.607. At 30 ms and beyond, only the cold all-pass share remains.
    const Case cases[] = { { 0.0f, 1.0f }, { 15.0f, 0.5f + 0.5f * cold }, { 30.0f, cold }, { 400.0f, cold } };

    Room reference (settings (5.5f, 0.65f, 6500.0f, 0.75f, 0.0f));
    const auto dry = reference.impulse ((int) (0.1 * rate));
    // The small threshold finds the first audible echo of the reference room. The wet room must
    // start at the same sample.
    const int arrival = firstNonZero (dry.left, 1.0e-6f);
    ASSERT_GT (arrival, 0);

    for (const auto& c : cases)
    {
        Room room (settings (5.5f, 0.65f, 6500.0f, 0.75f, c.swell));
        const auto wet = room.impulse ((int) (0.1 * rate));
        for (int n = 0; n < arrival; ++n)
            ASSERT_EQ (wet.left[(size_t) n], 0.0f);
        for (int n = arrival; n < arrival + 40; ++n)
        {
            // Skips dry samples near zero, so the ratio never divides by a tiny number.
            if (std::abs (dry.left[(size_t) n]) > 1.0e-5f)
            {
                EXPECT_NEAR (wet.left[(size_t) n] / dry.left[(size_t) n], c.ratio, 1.0e-4f) << "swell " << c.swell << " sample " << n;
            }
        }
    }
}

TEST (NimbSpace, DampingAboveFourTenthsOfTheRateActsAsThatLimit)
{
    struct Case { double sampleRate; float atLimit; float above; };
    // atLimit is 0.4 times each rate: 17640, 19200 and 12800 Hz. above is any larger value.
    const Case cases[] = { { 44100.0, 17640.0f, 18000.0f }, { 48000.0, 19200.0f, 30000.0f }, { 32000.0, 12800.0f, 18000.0f } };
    for (const auto& c : cases)
    {
        const int length = (int) (0.4 * c.sampleRate);
        Room limit (settings (5.5f, 0.65f, c.atLimit), c.sampleRate);
        Room above (settings (5.5f, 0.65f, c.above), c.sampleRate);
        Room below (settings (5.5f, 0.65f, 0.9f * c.atLimit), c.sampleRate);
        const auto atLimit = limit.impulse (length);
        // Whole vectors compared exactly: a clamped damping must give bit-identical output.
        EXPECT_EQ (above.impulse (length).left, atLimit.left) << c.sampleRate;
        EXPECT_NE (below.impulse (length).left, atLimit.left) << "damping must matter at all, " << c.sampleRate;
    }
}

TEST (NimbSpace, ResetSilencesTheTailButKeepsTheSettings)
{
    Room room (settings (8.0f, 0.65f, 6500.0f, 0.75f, 200.0f, 1.0f, 450.0f));
    // Changes size to 1 and diffusion to 0 after settling, so those ramps are still moving when
    // the noise starts.
    room.space.begin (settings (8.0f, 1.0f, 6500.0f, 0.0f, 0.0f, 1.0f, 450.0f));
    juce::Random noise (3);
    room.run ((int) (0.5 * rate), [&] (int) { return noise.nextFloat() - 0.5f; });
    // Noise with duck 1 must have pulled the gain down and filled the tail, so the reset has
    // something to clear.
    ASSERT_LT (room.space.duckGain(), 0.5f);
    ASSERT_GT (std::abs (room.run (1, [] (int) { return 0.0f; }).left[0]), 0.0f);

    room.space.reset();
    EXPECT_EQ (room.space.duckGain(), 1.0f);
    EXPECT_EQ (room.space.duckEnvelope(), 0.0f);
    const auto after = room.run ((int) rate, [] (int) { return 0.0f; });
    EXPECT_EQ (firstNonZero (after.left), -1);
    EXPECT_EQ (firstNonZero (after.right), -1);

    // The size ramp that started before the reset has arrived: an impulse
    // meets the fully grown lines (size 1), not the prepared default.
    const auto response = room.impulse ((int) (0.2 * rate));
    // Diffusion 0 lets the shortest tap arrive first: at size 1, 0.0311 × 48000 × 1.45 ≈ 2165
    // samples.
    EXPECT_NEAR (firstNonZero (response.left), 0.0311 * rate * 1.45, 3.0);
}

TEST (NimbSpace, ExtremeSettingsAndBrokenInputStayFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The cases cover the maximum settings, the minimum settings, out-of-range values, and
    // non-finite values.
    const NimbSpace::Settings cases[] = {
        settings (30.0f, 1.0f, 18000.0f, 1.0f, 1500.0f, 1.0f, 30.0f),
        settings (0.4f, 0.0f, 800.0f, 0.0f, 0.0f, 1.0f, 3000.0f),
        settings (-5.0f, 9.0f, -100.0f, 7.0f, 99999.0f, -3.0f, -10.0f),
        settings (nan, inf, nan, -inf, nan, inf, nan),
    };
    for (const auto& s : cases)
    {
        Room room (s, 44100.0);
        juce::Random noise (11);
        const auto out = room.run ((int) (2.0 * 44100.0), [&] (int n)
        {
            // Roughly every 10007 samples, one NaN and one negative infinity. The rest is noise
            // between -4 and 4, and the level is fed with it.
            if (n % 10007 == 5)
                return nan;
            if (n % 10007 == 9)
                return -inf;
            return 8.0f * noise.nextFloat() - 4.0f;
        }, true);
        float l = 0.0f, r = 0.0f;
        // A NaN level goes straight to the duck follower.
        room.space.tick (l, r, nan, true);
        for (const auto* channel : { &out.left, &out.right })
            for (float x : *channel)
                ASSERT_TRUE (std::isfinite (x) && std::abs (x) < 1.0e4f);
        EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));
        EXPECT_TRUE (std::isfinite (room.space.duckGain()));
    }
}
