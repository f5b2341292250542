#include "engine/NimbStutter.h"
#include "helpers/NimbAllocationCounter.h"
#include "helpers/NimbTestSignals.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = juce::MathConstants<double>::pi;

/** One rhythm stage fed sample by sample in 256-sample blocks. The transport
    runs on from `ppq` at the given tempo while playing. */
struct Stage
{
    NimbStutter stutter;
    NimbStutter::Settings settings;
    std::vector<float> left, right, in; // the last run
    std::vector<double> phases;         // cycle phase each sample was shaped with
    long long clock = 0;                // samples since the start, for the input

    Stage()
    {
        stutter.prepare (rate);
        settings.stutterOn = true;
        settings.stutterSync = false;
    }

    void run (double seconds, const std::function<float (long long)>& input, double bpm = 120.0,
              double ppq = 0.0, bool playing = false, const std::function<void (int)>& perSample = {})
    {
        const int n = (int) std::lround (seconds * rate);
        left.assign ((size_t) n, 0.0f);
        right.assign ((size_t) n, 0.0f);
        in.assign ((size_t) n, 0.0f);
        phases.assign ((size_t) n, 0.0);
        for (int i = 0; i < n; ++i, ++clock)
        {
            if (i % 256 == 0)
                stutter.begin (settings, bpm, ppq + i / rate * bpm / 60.0, playing);
            float l = input (clock), r = l;
            in[(size_t) i] = l;
            phases[(size_t) i] = stutter.cyclePhase();
            stutter.tick (l, r);
            left[(size_t) i] = l;
            right[(size_t) i] = r;
            if (perSample)
                perSample (i);
        }
    }

    /** Sample indices (within the last run) where a new slice was captured. */
    std::vector<int> runCountingCaptures (double seconds, const std::function<float (long long)>& input)
    {
        std::vector<int> captures;
        auto last = std::make_pair (stutter.currentVoice().source, stutter.currentVoice().start);
        run (seconds, input, 120.0, 0.0, false, [&] (int i)
        {
            const auto now = std::make_pair (stutter.currentVoice().source, stutter.currentVoice().start);
            if (now != last && stutter.currentVoice().active)
                captures.push_back (i);
            last = now;
        });
        return captures;
    }

    float largestStep (int from, int to) const
    {
        float step = 0.0f;
        for (int i = std::max (from, 1); i < std::min (to, (int) left.size()); ++i)
            step = std::max (step, std::abs (left[(size_t) i] - left[(size_t) i - 1]));
        return step;
    }
};

float one (long long) { return 1.0f; }
float tone (long long i) { return 0.5f * (float) std::sin (2.0 * pi * 220.0 * (double) i / rate); }
/** A slow ramp, so the playback speed of a slice shows as its slope. */
float ramp (long long i) { return 1.0e-5f * (float) i; }

/** Typical rise per sample, measured over 64-sample spans so float rounding of
    the ramp does not show. */
double medianSlope (const std::vector<float>& x, int from, int to)
{
    std::vector<double> d;
    for (int i = from + 64; i < to; ++i)
        d.push_back (((double) x[(size_t) i] - x[(size_t) i - 64]) / 64.0);
    std::nth_element (d.begin(), d.begin() + (long) d.size() / 2, d.end());
    return d[d.size() / 2];
}
} // namespace

TEST (NimbStutter, StageOffReturnsTheInputAfterTheFadeAndDropsTheSlices)
{
    for (const int mode : { 0, 1, 2 })
    {
        Stage s;
        s.settings.mode = mode;
        s.settings.stutterDuty = 0.5f;
        s.run (0.5, tone);
        EXPECT_EQ (s.stutter.currentVoice().active, mode == 0);

        s.settings.stutterOn = false;
        s.run (0.1, tone);
        const int fade = (int) std::floor (0.01 * rate);
        for (size_t i = (size_t) fade; i < s.left.size(); ++i)
            ASSERT_EQ (s.left[i], s.in[i]) << "mode " << mode << " sample " << i;
        EXPECT_FALSE (s.stutter.currentVoice().active);
        EXPECT_FALSE (s.stutter.previousVoice().active);
    }
}

TEST (NimbStutter, RepeatSlicesFollowTheRateAndPitchLock)
{
    // Without Pitch Lock a slice is one cycle (rounded to the nearest sample)
    // spread over the cycle: its loop body, the slice less a 5 ms fade, per
    // cycle. With Pitch Lock it is at least 200 ms and plays at the recorded speed.
    struct Case { float hz; bool lock; int length; double speed; };
    const Case cases[] = {
        { 8.0f, false, 6000, 5760.0 / 6000.0 },
        { 11.0f, false, 4364, (4364.0 - 240.0) * 11.0 / rate }, // 4363.64 samples
        { 8.0f, true, 9600, 1.0 },
        { 2.0f, true, 24000, 1.0 },
    };
    for (const auto& c : cases)
    {
        Stage s;
        s.settings.mode = 0;
        s.settings.stutterRate = c.hz;
        s.settings.stutterDuty = 1.0f;
        s.settings.stutterRepeats = 2;
        s.settings.stutterPitchLock = c.lock;
        s.run (2.0, ramp);

        const auto& v = s.stutter.currentVoice();
        ASSERT_TRUE (v.active);
        EXPECT_EQ (v.length, c.length) << c.hz << " Hz, lock " << c.lock;
        EXPECT_EQ (v.pitchLock, c.lock);
        EXPECT_NEAR (medianSlope (s.left, 48000, 96000) / 1.0e-5, c.speed, 1.0e-3) << c.hz << " Hz, lock " << c.lock;

        // The slice holds the audio just before its capture: never newer than
        // the input, never older than one slice plus its two repeats.
        const float oldest = 1.0e-5f * (float) (c.length + 2.0 * rate / c.hz + 2.0);
        for (int i = 48000; i < 96000; ++i)
        {
            ASSERT_LE (s.left[(size_t) i], s.in[(size_t) i] + 1.0e-6f) << i;
            ASSERT_GE (s.left[(size_t) i], s.in[(size_t) i] - oldest) << i;
        }
    }
}

TEST (NimbStutter, ASliceIsHeardForItsRepeatsThenReplacedWhenFreshAudioAllows)
{
    struct Case { float hz; bool lock; int repeats; int interval; int tolerance; };
    const Case cases[] = {
        { 8.0f, false, 2, 12000, 2 },
        { 8.0f, false, 4, 24000, 2 },
        { 8.0f, true, 7, 42000, 2 },
        { 24.0f, false, 16, 32000, 2 },
        // 200 Hz with Pitch Lock: a 9600-sample slice needs 40 cycles of fresh
        // audio however small the repeat count.
        { 200.0f, true, 2, 9600, 240 },
    };
    for (const auto& c : cases)
    {
        Stage s;
        s.settings.mode = 0;
        s.settings.stutterRate = c.hz;
        s.settings.stutterPitchLock = c.lock;
        s.settings.stutterRepeats = c.repeats;
        s.settings.stutterDuty = 1.0f;
        const auto captures = s.runCountingCaptures (6.0, tone);
        ASSERT_GE (captures.size(), 4u) << c.hz << " Hz, " << c.repeats;
        for (size_t k = 2; k < captures.size(); ++k)
            EXPECT_NEAR (captures[k] - captures[k - 1], c.interval, c.tolerance) << c.hz << " Hz, " << c.repeats << ", capture " << k;
    }
}

TEST (NimbStutter, RateOrLockChangeCapturesAfreshWithAShortCrossfade)
{
    for (const bool changeRate : { true, false })
    {
        Stage s;
        s.settings.mode = 0;
        s.settings.stutterRate = 8.0f;
        s.settings.stutterRepeats = 16;
        s.settings.stutterDuty = 1.0f;
        s.runCountingCaptures (1.0, tone);

        if (changeRate)
            s.settings.stutterRate = 10.0f;
        else
            s.settings.stutterPitchLock = true;
        const auto captures = s.runCountingCaptures (0.5, tone);
        ASSERT_FALSE (captures.empty());
        EXPECT_LE (captures.front(), 6000 + 2) << "not at the next boundary";
        EXPECT_EQ (s.stutter.currentVoice().length, changeRate ? 4800 : 9600);
        EXPECT_TRUE (s.stutter.previousVoice().active);
        // Every hand-over is cross-faded: no step beyond the tone's own slope
        // (about 0.0144 per sample) plus the short fades.
        EXPECT_LT (s.largestStep (0, (int) s.left.size()), 0.03f);
    }
}

TEST (NimbStutter, GateEdgesAreAtLeastOneMillisecondAndAtMostHalfTheOpenPart)
{
    // 200 Hz: 240-sample cycles. The edge E is a fraction of the cycle.
    struct Case { float duty, edgeMs; double edge; };
    const Case cases[] = {
        { 0.8f, 0.05f, 0.2 },  // 0.05 ms acts as 1 ms
        { 0.3f, 0.05f, 0.15 }, // half the open part is shorter
        { 0.8f, 20.0f, 0.4 },  // 4 cycles of edge, held to half of 0.8
        { 0.5f, 1.0f, 0.2 },
    };
    for (const auto& c : cases)
    {
        Stage s;
        s.settings.mode = 1;
        s.settings.stutterRate = 200.0f;
        s.settings.stutterDuty = c.duty;
        s.settings.stutterEdge = c.edgeMs;
        s.run (0.1, one);
        s.run (0.05, one);
        const double d = c.duty, e = c.edge;
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            const double ph = s.phases[i];
            const float g = s.left[i];
            if (ph >= d)
                ASSERT_EQ (g, 0.0f) << "closed part, phase " << ph;
            else if (ph >= e && ph <= d - e)
                ASSERT_NEAR (g, 1.0f, 1.0e-6f) << "open part, phase " << ph;
            else if (std::abs (ph - 0.5 * e) < 0.5 / 240.0 && 0.5 * e < d - e)
                ASSERT_NEAR (g, 0.5f, 0.02f) << "middle of the rising edge";
            else
                ASSERT_LT (g, 1.0f) << "edge, phase " << ph;
        }
    }

    Stage full; // duty 1: the gate stays open
    full.settings.mode = 1;
    full.settings.stutterRate = 200.0f;
    full.settings.stutterDuty = 1.0f;
    full.run (0.1, tone);
    for (size_t i = 1000; i < full.left.size(); ++i)
        ASSERT_EQ (full.left[i], full.in[i]) << i;
}

TEST (NimbStutter, TremoloWavesStartClosedOpenAtMidCycleAndKeepTheirShapes)
{
    // At an eighth of the cycle: Sine 0.146, Triangle 0.25, Soft Square 0.012.
    struct Case { int wave; float atEighth; };
    for (const auto& c : { Case { 0, 0.14645f }, Case { 1, 0.25f }, Case { 2, 0.01176f } })
    {
        Stage s;
        s.settings.mode = 2;
        s.settings.tremoloWave = c.wave;
        s.settings.stutterRate = 10.0f;
        s.run (0.1, one);
        s.run (0.2, one);
        const double near = 1.2e-4; // a little over half a 10 Hz phase step
        int hits = 0;
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            const double ph = s.phases[i];
            const float tolerance = 0.001f;
            if (ph < near || ph > 1.0 - near) { ++hits; ASSERT_NEAR (s.left[i], 0.0f, tolerance) << c.wave; }
            if (std::abs (ph - 0.5) < near) { ++hits; ASSERT_NEAR (s.left[i], 1.0f, tolerance) << c.wave; }
            if (std::abs (ph - 0.125) < near) { ++hits; ASSERT_NEAR (s.left[i], c.atEighth, tolerance) << c.wave; }
        }
        EXPECT_GE (hits, 6);
    }
}

TEST (NimbStutter, TransportJumpSnapsThePhaseAndDeclicksTheStep)
{
    // Synced "1/16" at 120 BPM (8 Hz), Gate half open: a jump from the open
    // half into the closed half would drop the output from 1 to 0 at once.
    Stage s;
    s.settings.mode = 1;
    s.settings.stutterSync = true;
    s.settings.stutterDivision = 4;
    s.settings.stutterDuty = 0.5f;
    s.run (1.0 + 0.25 / 8.0, one, 120.0, 0.0, true); // ends a quarter into a cycle
    ASSERT_NEAR (s.left.back(), 1.0f, 1.0e-6f);
    const float before = s.largestStep (0, (int) s.left.size());

    const double jumped = 10.0 + 0.75 * 0.25; // three quarters into a cycle
    s.run (0.05, one, 120.0, jumped, true);
    EXPECT_NEAR (s.phases[0], 0.75, 1.0e-9);
    EXPECT_NEAR (s.left[0], 1.0f, 1.0e-2f);
    EXPECT_LE (s.largestStep (0, 2000), std::max (before, 1.0f / 240.0f) + 1.0e-4f);
    EXPECT_NEAR (s.left[250], 0.0f, 1.0e-6f); // the 5 ms glide is over
}

TEST (NimbStutter, ReturningToRepeatNeverReplaysAStaleSlice)
{
    Stage s;
    s.settings.mode = 0;
    s.settings.stutterRate = 8.0f;
    s.settings.stutterRepeats = 2;
    s.settings.stutterDuty = 1.0f;
    s.run (1.0, ramp);
    s.settings.mode = 1;
    s.run (1.0, ramp);
    EXPECT_FALSE (s.stutter.currentVoice().active);

    s.settings.mode = 0;
    s.run (0.5, ramp);
    // A fresh slice lags the input by at most one slice plus its two repeats;
    // the one left from before Gate would be a second old.
    for (size_t i = 0; i < s.left.size(); ++i)
        ASSERT_GE (s.left[i], s.in[i] - 1.0e-5f * (3 * 6000 + 2)) << i;
}

TEST (NimbStutter, NonFiniteInputBecomesSilenceInEveryMode)
{
    for (const int mode : { 0, 1, 2 })
    {
        Stage s;
        s.settings.mode = mode;
        s.settings.stutterRate = 30.0f;
        s.settings.stutterPitchLock = mode == 0;
        auto input = [] (long long i)
        {
            if (i % 37 == 0) return std::numeric_limits<float>::quiet_NaN();
            if (i % 41 == 0) return -std::numeric_limits<float>::infinity();
            return tone (i);
        };
        s.run (1.0, input);
        for (size_t i = 0; i < s.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (s.left[i]) && std::isfinite (s.right[i])) << "mode " << mode << " at " << i;
        EXPECT_GT (*std::max_element (s.left.begin(), s.left.end()), 0.1f);
    }
}

TEST (NimbStutter, BeginAndTickDoNotAllocate)
{
    NimbStutter stutter;
    stutter.prepare (rate);
    NimbStutter::Settings s;
    s.stutterOn = true;
    s.stutterRate = 40.0f;
    NimbAllocationCounter counter;
    for (int block = 0; block < 120; ++block)
    {
        s.mode = (block / 30) % 3;
        s.stutterPitchLock = block % 2 == 0;
        s.stutterSync = block % 7 < 3;
        s.stutterOn = block % 40 != 39;
        stutter.begin (s, 120.0, block * 3.1, true);
        for (int i = 0; i < 256; ++i)
        {
            float l = tone (block * 256 + i), r = -l;
            stutter.tick (l, r);
        }
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (NimbStutter, SyncedDivisionStepsWhilePlayingAreNotHeardAsSteps)
{
    // A steady tone through the synced Tremolo or Gate while the host plays; a
    // division step moves the cycle at once. The largest sample-to-sample step
    // after it stays at the steady sound's own.
    struct Case { const char* what; int mode, wave, from, to; double bpm; };
    const Case cases[] = {
        { "tremolo sine 1/4 -> 1/8 dotted", 2, 0, 2, 11, 90.0 },
        { "tremolo soft square 1/8 -> 1/16 triplet", 2, 2, 3, 20, 140.0 },
        { "gate 1/8 -> 1/4", 1, 0, 3, 2, 90.0 },
    };
    for (const auto& c : cases)
        for (const double moment : { 0.1, 0.37, 0.66 })
        {
            Stage st;
            auto& s = st.settings;
            s.stutterSync = true;
            s.mode = c.mode;
            s.tremoloWave = c.wave;
            s.stutterDepth = 0.6f;
            s.stutterDivision = c.from;
            auto tone = [] (long long i) { return 0.3f * (float) std::sin (2.0 * pi * 220.0 * (double) i / rate); };
            const double first = 1.5 + moment * 60.0 / c.bpm;
            st.run (first, tone, c.bpm, 0.0, true);
            const auto steady = st.left;
            s.stutterDivision = c.to;
            st.run (0.3, tone, c.bpm, first * c.bpm / 60.0, true);
            const float after = st.largestStep (0, (int) st.left.size());
            st.left = steady;
            const float own = st.largestStep ((int) rate / 2, (int) steady.size());
            EXPECT_LT (after, 1.1f * own) << c.what << " at " << moment;
        }
}
