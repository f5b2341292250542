#include "engine/NimbFinalEffects.h"
#include "helpers/NimbAllocationCounter.h"
#include "helpers/NimbTestSignals.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

/** One effects object fed sample by sample, with the block calls a host would make. */
struct Effects
{
    NimbFinalEffects fx;
    NimbFinalEffects::Settings settings;
    double rate;
    bool stereo = true;
    std::vector<float> left, right; // the last run's output

    explicit Effects (double sampleRate = 48000.0) : rate (sampleRate) { fx.prepare (rate); }

    /** Runs n samples of input(i) (same on both sides unless inputRight is set)
        in 256-sample blocks; `perSample` sees each index after its tick. */
    void run (int n, const std::function<float (int)>& input, double bpm = 120.0, double ppq = 0.0,
              bool playing = false, const std::function<float (int)>& inputRight = {},
              const std::function<void (int)>& perSample = {})
    {
        left.assign ((size_t) n, 0.0f);
        right.assign ((size_t) n, 0.0f);
        for (int i = 0; i < n; ++i)
        {
            if (i % 256 == 0)
                fx.begin (settings, bpm, ppq + (playing ? i / rate * bpm / 60.0 : 0.0), playing);
            float l = input (i), r = inputRight ? inputRight (i) : input (i);
            fx.tick (l, r, stereo);
            left[(size_t) i] = l;
            right[(size_t) i] = r;
            if (perSample)
                perSample (i);
        }
    }

    int samples (double seconds) const { return (int) (seconds * rate); }
};

/** The echo alone: on, mix 1, no feedback, no ping-pong, the brightest damping. */
void echoAlone (NimbFinalEffects::Settings& s)
{
    s.echoOn = true;
    s.echoFeedback = 0.0f;
    s.echoMix = 1.0f;
    s.echoPingPong = 0.0f;
    s.echoDamping = 12000.0f;
}

float silence (int) { return 0.0f; }
float impulse (int i) { return i == 0 ? 1.0f : 0.0f; }

float peakIn (const std::vector<float>& x, int from, int to)
{
    float p = 0.0f;
    for (int i = std::max (from, 0); i < std::min (to, (int) x.size()); ++i)
        p = std::max (p, std::abs (x[(size_t) i]));
    return p;
}

/** Gain of the trapezoidal low-pass at f for a cutoff fc (bilinear transform
    of 1 / (s^2 + s/Q + 1) with the cutoff pre-warped). */
double lowPassGain (double f, double fc, double q, double sr)
{
    const double omega = std::tan (pi * f / sr) / std::tan (pi * fc / sr);
    return 1.0 / std::abs (std::complex<double> (1.0 - omega * omega, omega / q));
}
} // namespace

TEST (NimbFinalEffects, AllOffReturnsTheInputExactlyOnceTheFadesEnd)
{
    Effects e;
    auto& s = e.settings;
    s.filterOn = s.echoOn = s.panOn = true;
    s.filterDepth = 2.0f;
    s.filterRate = 3.0f;
    s.panSync = false;
    s.panRate = 5.0f;
    s.panDepth = 1.0f;
    auto input = [&] (int i) { return 0.5f * (float) std::sin (2.0 * pi * 330.0 * i / e.rate); };
    e.run (e.samples (0.5), input);

    s.filterOn = s.echoOn = s.panOn = false;
    const int fade = (int) std::floor (0.05 * e.rate);
    e.run (e.samples (0.3), [&] (int i) { return input (i + e.samples (0.5)); });

    // Still carrying the effects just after the switch (a fade, not a cut) ...
    float early = 0.0f;
    for (int i = 0; i < 64; ++i)
        early = std::max (early, std::abs (e.left[(size_t) i] - input (i + e.samples (0.5))));
    EXPECT_GT (early, 0.01f);

    // ... and bit-exact input after 50 ms, although the echo lines still ring.
    for (int i = fade; i < (int) e.left.size(); ++i)
    {
        const float x = input (i + e.samples (0.5));
        ASSERT_EQ (e.left[(size_t) i], x) << i;
        ASSERT_EQ (e.right[(size_t) i], x) << i;
    }
}

TEST (NimbFinalEffects, CutoffIsHeldBetween20HzAndFourTenthsOfTheRate)
{
    struct Case { double sr; float cutoff, depth, rate; float lowest, highest; };
    const Case cases[] = {
        { 44100.0, 20000.0f, 0.0f, 0.2f, 17640.0f, 17640.0f }, // 0.4 x 44.1 kHz
        { 48000.0, 8000.0f, 4.0f, 10.0f, 500.0f, 19200.0f },   // four octaves down; up into the ceiling
        { 48000.0, 20.0f, 4.0f, 10.0f, 20.0f, 320.0f },        // swung below 20 Hz it stays at 20 Hz
    };
    for (const auto& c : cases)
    {
        Effects e (c.sr);
        e.settings.filterOn = true;
        e.settings.filterCutoff = c.cutoff;
        e.settings.filterDepth = c.depth;
        e.settings.filterRate = c.rate;
        e.run (e.samples (0.1), silence); // let the 50 ms glides settle
        float lo = 1.0e9f, hi = 0.0f;
        e.run (e.samples (0.25), silence, 120.0, 0.0, false, {}, [&] (int)
        {
            lo = std::min (lo, e.fx.filterFrequency());
            hi = std::max (hi, e.fx.filterFrequency());
        });
        EXPECT_NEAR (lo, c.lowest, c.lowest * 0.002f) << c.cutoff << " Hz at " << c.sr;
        EXPECT_NEAR (hi, c.highest, c.highest * 0.002f) << c.cutoff << " Hz at " << c.sr;
    }
}

TEST (NimbFinalEffects, LowPassAtTheCeilingHasTheResponseOfThatCutoff)
{
    // At 44.1 kHz a 20 kHz low-pass acts at 17.64 kHz: a 19 kHz tone loses
    // more than half its level, where an unlimited 20 kHz cutoff would pass it.
    constexpr double sr = 44100.0, tone = 19000.0, q = 0.7;
    Effects e (sr);
    e.settings.filterOn = true;
    e.settings.filterCutoff = 20000.0f;
    e.settings.filterResonance = (float) q;
    auto input = [&] (int i) { return 0.5f * (float) std::sin (2.0 * pi * tone * i / sr); };
    e.run (e.samples (0.5), input);

    double out = 0.0, in = 0.0;
    for (int i = e.samples (0.3); i < e.samples (0.5); ++i)
    {
        out += (double) e.left[(size_t) i] * e.left[(size_t) i];
        in += (double) input (i) * input (i);
    }
    const double gain = std::sqrt (out / in);
    EXPECT_NEAR (gain, lowPassGain (tone, 0.4 * sr, q, sr), 0.01);
    EXPECT_LT (gain, 0.5 * lowPassGain (tone, 20000.0, q, sr));
}

TEST (NimbFinalEffects, SyncedEchoLongerThanTheLineIsHeldToTheLine)
{
    // "1/1 dotted" at 20 BPM asks for 18 s; the line holds about 12 s.
    Effects e;
    auto& s = e.settings;
    echoAlone (s);
    s.echoSync = true;
    s.echoDivision = 8;
    e.run (e.samples (0.1), silence, 20.0); // on-fade and delay glide settle

    const int expected = e.fx.echoLineLength() - 3;
    e.run (e.samples (19.0), impulse, 20.0);
    EXPECT_LT (peakIn (e.left, 1, expected), 1.0e-6f);
    int loudest = 0;
    for (int i = 1; i < (int) e.left.size(); ++i)
        if (std::abs (e.left[(size_t) i]) > std::abs (e.left[(size_t) loudest]))
            loudest = i;
    EXPECT_EQ (loudest, expected);
    EXPECT_GT (e.left[(size_t) expected], 0.5f);
    EXPECT_NEAR (expected / e.rate, 12.0, 0.01);
}

TEST (NimbFinalEffects, PingPongBouncesAMonoSourceBetweenTheSides)
{
    for (const float pingPong : { 1.0f, 0.0f })
    {
        Effects e;
        auto& s = e.settings;
        s.echoOn = true;
        s.echoSync = false;
        s.echoTime = 100.0f;
        s.echoFeedback = 0.6f;
        s.echoMix = 1.0f;
        s.echoDamping = 12000.0f;
        s.echoPingPong = pingPong;
        e.run (e.samples (0.1), silence);
        e.run (e.samples (0.65), impulse);

        const int delay = e.samples (0.1);
        for (int k = 1; k <= 5; ++k)
        {
            const float l = peakIn (e.left, k * delay - 2, k * delay + 100);
            const float r = peakIn (e.right, k * delay - 2, k * delay + 100);
            if (pingPong > 0.5f)
            {
                const bool onLeft = k % 2 == 1;
                EXPECT_GT (onLeft ? l : r, 0.02f) << "echo " << k;
                EXPECT_LT (onLeft ? r : l, 1.0e-6f) << "echo " << k;
            }
            else
            {
                EXPECT_GT (l, 0.02f) << "echo " << k;
                EXPECT_NEAR (l, r, 1.0e-6f) << "echo " << k;
            }
        }
        // Nothing between the repeats.
        EXPECT_LT (peakIn (e.left, delay + 200, 2 * delay - 2), 1.0e-3f);
    }
}

TEST (NimbFinalEffects, LoudRegenerationSaturatesInsteadOfGrowing)
{
    // A 50 Hz tone into a 20 ms echo adds in phase on every pass: a linear loop
    // at 0.8 would settle near five times the input; tanh keeps it below
    // input + feedback.
    Effects e;
    auto& s = e.settings;
    s.echoOn = true;
    s.echoSync = false;
    s.echoTime = 20.0f;
    s.echoFeedback = 0.8f;
    s.echoMix = 1.0f;
    s.echoPingPong = 0.0f;
    s.echoDamping = 12000.0f;
    auto input = [&] (int i) { return 2.0f * (float) std::sin (2.0 * pi * 50.0 * i / e.rate); };
    e.run (e.samples (3.0), input);

    EXPECT_LT (peakIn (e.left, 0, e.samples (3.0)), 2.0f + 0.8f + 0.01f);
    EXPECT_GT (peakIn (e.left, e.samples (2.5), e.samples (3.0)), 2.3f); // regeneration is there
    EXPECT_NEAR (peakIn (e.left, e.samples (1.0), e.samples (1.5)), peakIn (e.left, e.samples (2.5), e.samples (3.0)), 1.0e-3f);
}

TEST (NimbFinalEffects, AutoPanAttenuatesOneSideAtATimeAndOnlyInStereo)
{
    // Mean gain of the attenuated side over a cycle: it is dipped half of the
    // time, by cos(pi/2 |shape|): J0(pi/2) = 0.4720 for the sine, 2/pi for the triangle.
    struct Case { int shape; double meanGain; };
    for (const auto& c : { Case { 0, 0.5 + 0.5 * 0.4720 }, Case { 1, 0.5 + 0.5 * 2.0 / pi } })
    {
        Effects e;
        auto& s = e.settings;
        s.panOn = true;
        s.panSync = false;
        s.panRate = 10.0f;
        s.panDepth = 1.0f;
        s.panShape = c.shape;
        auto one = [] (int) { return 1.0f; };
        e.run (e.samples (0.1), one);
        e.run (e.samples (0.4), one); // four whole cycles

        double sumL = 0.0, sumR = 0.0;
        float lowL = 1.0f, lowR = 1.0f;
        for (size_t i = 0; i < e.left.size(); ++i)
        {
            ASSERT_LE (e.left[i], 1.0f);
            ASSERT_LE (e.right[i], 1.0f);
            ASSERT_TRUE (e.left[i] == 1.0f || e.right[i] == 1.0f) << "both sides dipped at " << i;
            sumL += e.left[i];
            sumR += e.right[i];
            lowL = std::min (lowL, e.left[i]);
            lowR = std::min (lowR, e.right[i]);
        }
        EXPECT_LT (lowL, 1.0e-3f);
        EXPECT_LT (lowR, 1.0e-3f);
        EXPECT_NEAR (sumL / (double) e.left.size(), c.meanGain, 0.005) << "shape " << c.shape;
        EXPECT_NEAR (sumR / (double) e.right.size(), c.meanGain, 0.005) << "shape " << c.shape;

        e.stereo = false;
        e.run (e.samples (0.2), one);
        for (size_t i = 0; i < e.left.size(); ++i)
            ASSERT_TRUE (e.left[i] == 1.0f && e.right[i] == 1.0f) << "mono buffer was panned at " << i;
    }
}

TEST (NimbFinalEffects, SyncedLfosCatchUpWithATransportJumpAtOneCyclePer20ms)
{
    for (const bool filter : { true, false })
    {
        Effects e;
        auto& s = e.settings;
        s.filterSync = s.panSync = true;
        s.filterDivision = s.panDivision = 0; // "1/1": 4 beats, 0.5 Hz at 120 BPM
        auto phase = [&] { return filter ? e.fx.filterLfoPhase() : e.fx.panLfoPhase(); };
        e.run (e.samples (0.2), silence, 120.0, 0.0, true);
        const double before = phase();
        EXPECT_NEAR (before, 0.2 * 0.5, 1.0e-3);

        // Jump to beat 2: half a cycle ahead of where the LFO is.
        std::vector<double> trace;
        e.run (e.samples (0.04), silence, 120.0, 2.0, true, {}, [&] (int) { trace.push_back (phase()); });
        const double perSample = 1.0 / (0.02 * e.rate) + 0.5 / e.rate;
        for (size_t i = 1; i < trace.size(); ++i)
        {
            double step = trace[i] - trace[i - 1];
            step -= std::round (step);
            ASSERT_LE (std::abs (step), perSample + 1.0e-9) << i;
        }
        EXPECT_GT (trace[(size_t) e.samples (0.005)], before + 0.2); // moving at the bound ...
        EXPECT_LT (trace[(size_t) e.samples (0.005)], before + 0.3);
        const double host = 0.5 + 0.04 * 0.5; // ... and locked to the host after 20 ms
        EXPECT_NEAR (trace.back(), host, 1.0e-4) << (filter ? "filter" : "pan");
    }
}

TEST (NimbFinalEffects, NonFiniteInputBecomesSilenceWithoutPoisoningTheState)
{
    Effects e;
    auto& s = e.settings;
    s.filterOn = s.echoOn = s.panOn = true;
    s.filterResonance = 4.0f;
    s.echoFeedback = 0.8f;
    auto input = [] (int i)
    {
        if (i % 97 == 0) return std::numeric_limits<float>::quiet_NaN();
        if (i % 101 == 0) return std::numeric_limits<float>::infinity();
        return 0.3f * (float) std::sin (0.05 * i);
    };
    e.run (e.samples (1.0), input, 120.0, 0.0, false, [] (int i) { return i % 89 == 0 ? -INFINITY : 0.2f; });
    for (size_t i = 0; i < e.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (e.left[i]) && std::isfinite (e.right[i])) << i;
    EXPECT_GT (peakIn (e.left, 0, (int) e.left.size()), 0.05f);
}

TEST (NimbFinalEffects, BeginAndTickDoNotAllocate)
{
    NimbFinalEffects fx;
    fx.prepare (48000.0);
    NimbFinalEffects::Settings s;
    s.filterOn = s.echoOn = s.panOn = true;
    s.filterSync = true;
    NimbAllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
        s.echoSync = block % 2 == 0;
        s.filterType = block % 3 == 0;
        s.panShape = block % 5 == 0;
        fx.begin (s, 60.0 + block, block * 7.3, block % 4 != 0);
        for (int i = 0; i < 256; ++i)
        {
            float l = 0.3f * (float) std::sin (0.01 * (block * 256 + i)), r = -l;
            fx.tick (l, r, block % 2 == 1);
        }
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (NimbFinalEffects, AnEchoTimeRampEndsWithoutAStep)
{
    // The echo alone (mix 1, no feedback) of a steady tone while the time is
    // automated block by block: the echo bends in pitch, but its waveform has
    // no step or kink where the glide lands (a float delay accumulated a
    // step there; a linear glide switched the read speed). Both show in the
    // third difference far above the bent tone's own.
    for (const auto& [from, to] : { std::pair { 300.0f, 420.0f }, std::pair { 1900.0f, 1210.0f }, std::pair { 40.0f, 733.3f } })
    {
        Effects e;
        auto& s = e.settings;
        echoAlone (s);
        s.echoSync = false;
        const int total = e.samples (5.0), rampStart = e.samples (2.5), rampLength = e.samples (0.5);
        std::vector<float> out ((size_t) total);
        for (int i = 0; i < total; ++i)
        {
            if (i % 256 == 0)
            {
                const float t = juce::jlimit (0.0f, 1.0f, (float) (i - rampStart) / (float) rampLength);
                s.echoTime = from + (to - from) * t;
                e.fx.begin (s, 120.0, 0.0, false);
            }
            float l = 0.3f * (float) std::sin (2.0 * pi * 220.0 * i / e.rate), r = l;
            e.fx.tick (l, r, true);
            out[(size_t) i] = l;
        }
        auto thirdDifference = [&] (int first, int end)
        {
            float d = 0.0f;
            for (int i = first; i < end; ++i)
                d = std::max (d, std::abs (out[(size_t) i] - 3.0f * out[(size_t) i - 1] + 3.0f * out[(size_t) i - 2] - out[(size_t) i - 3]));
            return d;
        };
        // While the time moves the echo plays steadily bent; where the glide
        // ends it must return to the tone without a kink (a switched read speed).
        const float bent = thirdDifference (rampStart + rampLength / 2, rampStart + rampLength);
        const float after = thirdDifference (rampStart + rampLength, total);
        EXPECT_LT (after, 1.5f * bent) << from << " to " << to << " ms";
    }
}

TEST (NimbFinalEffects, SyncedDivisionStepsWhilePlayingAreNotHeardAsSteps)
{
    // A steady tone through the synced filter sweep, Auto Pan or echo while
    // the host plays. A division step moves an LFO's host phase at once (the
    // LFO catches up within 20 ms) or jumps the echo time (the read position
    // fades across instead of sweeping the pitch by octaves). The largest
    // sample-to-sample step meanwhile stays at the steady sound's own (either
    // division's). The filter's fast catch-up adds up to about 12 % (1 dB); a
    // step within one sample, or an echo swept at 8 x speed, is 1.6 x or more.
    enum Effect { filter, pan, echo };
    struct Case { const char* what; Effect effect; int from, to; float tolerance; };
    const Case cases[] = {
        { "filter 1/4 -> 1/8 dotted", filter, 2, 11, 1.25f },
        { "pan 1/4 -> 1/8 dotted", pan, 2, 11, 1.01f },
        { "echo 1/8 -> 1/2 triplet", echo, 3, 17, 1.1f },
        { "echo 1/4 -> 1/16", echo, 2, 4, 1.1f },
    };
    for (const auto& c : cases)
        for (const double moment : { 0.1, 0.37, 0.66 })
        {
            Effects e;
            auto& s = e.settings;
            s.filterOn = c.effect == filter;
            s.filterSync = true;
            s.filterDepth = 2.0f;
            s.filterCutoff = 1500.0f;
            s.panOn = c.effect == pan;
            s.panSync = true;
            s.panDepth = 1.0f;
            s.echoOn = c.effect == echo;
            s.echoMix = 0.3f;
            s.filterDivision = s.panDivision = s.echoDivision = c.from;
            const double bpm = 90.0, first = 1.5 + moment * 60.0 / bpm;
            auto tone = [&] (int i) { return 0.3f * (float) std::sin (2.0 * pi * 220.0 * i / e.rate); };
            e.run (e.samples (first), tone, bpm, 0.0, true);
            const auto steady = e.left;
            s.filterDivision = s.panDivision = s.echoDivision = c.to;
            const int offset = e.samples (first);
            e.run (e.samples (0.3), [&] (int i) { return tone (offset + i); }, bpm, first * bpm / 60.0, true);
            auto largestStep = [] (const std::vector<float>& x, size_t from)
            {
                float step = 0.0f;
                for (size_t i = std::max<size_t> (from, 1); i < x.size(); ++i)
                    step = std::max (step, std::abs (x[i] - x[i - 1]));
                return step;
            };
            const float own = std::max (largestStep (steady, (size_t) e.rate / 2), largestStep (e.left, (size_t) e.samples (0.1)));
            EXPECT_LT (largestStep (e.left, 0), c.tolerance * own) << c.what << " at " << moment;
        }
}
