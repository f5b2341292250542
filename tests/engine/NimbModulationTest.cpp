/*
 * Checks the modulation block's routes: two Flow oscillators and a level follower, each sent with
 * a depth to one of the output slots 0 to 6, where slot 0 reaches nothing. Each test prepares a
 * NimbModulation and hands it Settings through begin, together with tempo, host position and
 * whether the host plays. It then calls tick once per sample with an input level and a motion
 * scale, and reads the returned slots and display() to see what each route contributes. The tests
 * cover the motion scale as a master control, retargeting fades, summing on one slot, the
 * follower's gain and timing, free and synced rates, pulls towards the host phase, and the shared
 * random generator.
 */
#include "engine/NimbModulation.h"
#include "engine/NimbRhythm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int depthRamp = 3840; // 80 ms at 48 kHz

// The order matters: at the end of the retargeting test a Route value indexes the display's
// flow1Output, flow2Output and followOutput, in that order.
enum Route { flow1, flow2, follow };

// Sets only the chosen route's destination and depth; every other field keeps the Settings
// defaults.
NimbModulation::Settings routed (Route route, int target, float depth)
{
    NimbModulation::Settings s;
    switch (route)
    {
        case flow1: s.flow1Target = target; s.flow1Depth = depth; break;
        case flow2: s.flow2Target = target; s.flow2Depth = depth; break;
        case follow: s.followTarget = target; s.followDepth = depth; break;
    }
    return s;
}

// Ticks at a constant level and keeps only the last sample's outputs; with 0 samples it returns
// all zeros.
NimbModulation::TargetOutputs run (NimbModulation& m, int samples, float level, float motionScale = 1.0f)
{
    NimbModulation::TargetOutputs out {};
    for (int n = 0; n < samples; ++n)
        out = m.tick (level, motionScale);
    return out;
}

// Position within a cycle of `beats` quarter notes, in [0, 1): ppq 5 over 2 beats gives 0.5.
double hostPhase (double ppq, double beats) { return ppq / beats - std::floor (ppq / beats); }
// Signed shortest way round the cycle from b to a, within [-0.5, 0.5], because std::remainder
// rounds the quotient to nearest: a 0.9 and b 0.1 give -0.2.
double cycleDistance (double a, double b) { return std::remainder (a - b, 1.0); }
} // namespace

TEST (NimbModulation, OriginalCharacterSilencesEveryRoute)
{
    NimbModulation m;
    m.prepare (rate);
    NimbModulation::Settings s;
    s.flow1Target = 1; s.flow1Depth = 1.0f; s.flow1Wave = 2; s.flow1Rate = 2.0f;
    s.flow2Target = 6; s.flow2Depth = -1.0f; s.flow2Wave = 1; s.flow2Sync = true; s.flow2Division = 4;
    s.followTarget = 3; s.followDepth = 1.0f; s.followSensitivity = 24.0f;
    m.begin (s, 120.0, 0.0, true);

    for (int n = 0; n < (int) rate; ++n)
    {
        // A motion scale of 0 must zero every slot and every route's shown output on each sample
        // of a full second, even with full depths and a loud level.
        const auto out = m.tick (0.8f, 0.0f);
        for (float slot : out)
            ASSERT_EQ (slot, 0.0f) << n;
        ASSERT_EQ (m.display().flow1Output, 0.0f);
        ASSERT_EQ (m.display().flow2Output, 0.0f);
        ASSERT_EQ (m.display().followOutput, 0.0f);
    }
    // The sources themselves keep moving, so the editor can still show them.
    EXPECT_GT (m.display().followLevel, 0.9f);
    EXPECT_NE (m.display().flow1Wave, 0.0f);
    EXPECT_NE (m.display().flow2Wave, 0.0f);
}

TEST (NimbModulation, RetargetingMovesTheDepthOverEightyMilliseconds)
{
    // Each route is given a source value that barely changes over the fade,
    // so the share of the old destination shows the depth ramp itself.
    for (Route route : { flow1, flow2, follow })
    {
        NimbModulation m;
        m.prepare (rate);
        auto s = routed (route, 1, -0.8f);
        s.flow1Wave = 1; // Triangle, near -1 at the cycle start
        s.flow1Rate = s.flow2Rate = 0.01f;
        m.begin (s, 120.0, 0.0, false);
        auto out = run (m, (int) (0.5 * rate), 0.3f);
        ASSERT_NE (out[1], 0.0f) << route;
        for (int k : { 0, 2, 3, 4, 5, 6 })
            ASSERT_EQ (out[(size_t) k], 0.0f) << route;

        s = routed (route, 3, -0.8f);
        s.flow1Wave = 1;
        s.flow1Rate = s.flow2Rate = 0.01f;
        m.begin (s, 120.0, 0.0, false);
        int done = 0;
        for (int quarter = 1; quarter <= 4; ++quarter)
        {
            // Runs only the samples since the previous check, so the checks fall at exactly 960,
            // 1920, 2880 and 3840 samples, where the old share should read 0.75, 0.5, 0.25 and 0.
            out = run (m, quarter * depthRamp / 4 - done, 0.3f);
            done = quarter * depthRamp / 4;
            // Both slots carry the same nearly constant source with the same depth, so the ratio
            // cancels the source and leaves only the ramp weights.
            const float oldShare = out[1] / (out[1] + out[3]);
            EXPECT_NEAR (oldShare, 1.0f - 0.25f * (float) quarter, 1.0e-3f) << route << " after " << quarter << "/4";
        }
        EXPECT_EQ (out[1], 0.0f) << route;
        const float routeNow[] = { m.display().flow1Output, m.display().flow2Output, m.display().followOutput };
        // Once the ramp is over, the new slot holds exactly what the display reports for this
        // route.
        EXPECT_EQ (routeNow[route], out[3]) << route;
    }
}

TEST (NimbModulation, RoutesOnOneDestinationAddAndOffRoutesNowhere)
{
    NimbModulation m;
    m.prepare (rate);
    NimbModulation::Settings s;
    s.flow1Target = 3; s.flow1Depth = 0.5f; s.flow1Rate = 0.3f;
    s.followTarget = 3; s.followDepth = -0.7f;
    s.flow2Target = 0; s.flow2Depth = 1.0f; s.flow2Rate = 1.0f;
    m.begin (s, 120.0, 0.0, false);
    const auto out = run (m, (int) (0.6 * rate), 0.5f, 0.5f);

    const auto& shown = m.display();
    EXPECT_FLOAT_EQ (out[3], shown.flow1Output + shown.followOutput);
    // The follower's contribution is its level times its depth times the motion scale, here level
    // × -0.7 × 0.5.
    EXPECT_FLOAT_EQ (shown.followOutput, shown.followLevel * -0.7f * 0.5f);
    EXPECT_LT (shown.followOutput, 0.0f) << "a negative depth lowers the destination on loud input";
    EXPECT_EQ (shown.flow2Output, 0.0f);
    EXPECT_NE (shown.flow2Wave, 0.0f);
    for (int k : { 0, 1, 2, 4, 5, 6 })
        EXPECT_EQ (out[(size_t) k], 0.0f) << k;
}

TEST (NimbModulation, FollowSensitivityScalesTheLevelBeforeTheFollower)
{
    struct Case { float dB; float gain; };
    // Gains are 10^(dB/20): -24 dB gives 0.0631 and +24 dB gives 15.85.
    const Case cases[] = { { -24.0f, 0.0631f }, { 0.0f, 1.0f }, { 24.0f, 15.85f } };
    for (const auto& c : cases)
    {
        NimbModulation m;
        m.prepare (rate);
        NimbModulation::Settings s;
        s.followSensitivity = c.dB;
        m.begin (s, 120.0, 0.0, false);
        run (m, (int) rate, 0.01f);
        // After a second of a constant 0.01, the envelope sits at 0.01 times the gain, within 1%.
        EXPECT_NEAR (m.followEnvelope() / 0.01f, c.gain, 0.01f * c.gain) << c.dB;
        const float e = m.followEnvelope();
        // The shown level compresses the envelope as e / (e + 0.15): at +24 dB, e near 0.1585
        // gives about 0.51.
        EXPECT_FLOAT_EQ (m.display().followLevel, e / (e + 0.15f)) << c.dB;
    }
}

TEST (NimbModulation, FollowRisesWithItsAttackAndFallsWithItsRelease)
{
    NimbModulation m;
    m.prepare (rate);
    NimbModulation::Settings s;
    s.followAttack = 20.0f;
    s.followRelease = 300.0f;
    m.begin (s, 120.0, 0.0, false);

    run (m, (int) (0.020 * rate), 0.5f);
    // 20 ms into a step to 0.5 with a 20 ms attack, a one-pole follower reaches 1 - e^-1 of the
    // step, about 0.316.
    EXPECT_NEAR (m.followEnvelope(), 0.5f * (1.0f - std::exp (-1.0f)), 0.002f);
    run (m, (int) rate, 0.5f);
    run (m, (int) (0.300 * rate), 0.0f);
    // The second before this settles the envelope at 0.5; 300 ms of silence with a 300 ms release
    // then leaves 0.5·e^-1, about 0.184.
    EXPECT_NEAR (m.followEnvelope(), 0.5f * std::exp (-1.0f), 0.002f);
    run (m, (int) (3.0 * rate), 0.0f);
    EXPECT_LT (m.display().followLevel, 0.01f);
}

TEST (NimbModulation, SyncedRateIsImmediateAndFreeRateGlides)
{
    // Synced, host stopped: 1/4 at 120 BPM is 2 Hz from the first sample,
    // and the phase runs free from where it was.
    NimbModulation synced;
    synced.prepare (rate);
    NimbModulation::Settings s;
    s.flow1Sync = true;
    s.flow1Division = 1;
    // With the host stopped, position 37.3 sets no phase: the fresh phase starts at 0, so 0.1 s at
    // 2 Hz gives 0.2.
    synced.begin (s, 120.0, 37.3, false);
    run (synced, (int) (0.1 * rate), 0.0f);
    EXPECT_NEAR (synced.flowPhase (0), 0.2, 1.0e-6);

    // Free: the rate glides from 0.1 Hz to 2 Hz over 150 ms, averaging 1.05 Hz.
    NimbModulation free;
    free.prepare (rate);
    NimbModulation::Settings f;
    f.flow1Rate = 2.0f;
    free.begin (f, 120.0, 0.0, true);
    run (free, (int) (0.15 * rate), 0.0f);
    // 0.15 s at an average of 1.05 Hz is 0.1575 cycles; the next 0.1 s at the full 2 Hz adds
    // exactly 0.2.
    EXPECT_NEAR (free.flowPhase (0), 1.05 * 0.15, 1.0e-4);
    run (free, (int) (0.1 * rate), 0.0f);
    EXPECT_NEAR (free.flowPhase (0), 1.05 * 0.15 + 0.2, 1.0e-4);
}

TEST (NimbModulation, SyncedFlowsFollowTheHostAndMeetItAfterAJumpByTheShortWay)
{
    const double bpm = 120.0;
    const int block = 480;
    // At 120 BPM each sample moves the host by 1/24000 of a quarter note, and a block of 480
    // samples is 10 ms.
    const double ppqPerSample = bpm / 60.0 / rate;
    const double beats[2] = { NimbRhythm::motionBeatsAt (9), NimbRhythm::motionBeatsAt (2) }; // 4/1 and 1/2

    NimbModulation::Settings s;
    s.flow1Sync = s.flow2Sync = true;
    s.flow1Division = 9;
    s.flow2Division = 2;

    for (double jump : { 0.3, 0.8, -0.3, 0.45 }) // Flow I cycles the host moves
    {
        NimbModulation m;
        m.prepare (rate);
        double ppq = 5.0;

        // A steady transport: after the first 40 ms pull-in, every sample
        // moves the phase by exactly the tempo's share and nothing else.
        for (int b = 0; b < 50; ++b, ppq += block * ppqPerSample)
        {
            m.begin (s, bpm, ppq, true);
            for (int n = 0; n < block; ++n)
            {
                const double before = m.flowPhase (0);
                m.tick (0.0f, 1.0f);
                // Four 10 ms blocks cover the 40 ms pull-in; from then on the per-sample step must
                // equal the tempo's share of Flow I's cycle, to within 1e-12.
                if (b >= 4)
                {
                    ASSERT_NEAR (cycleDistance (m.flowPhase (0), before), ppqPerSample / beats[0], 1.0e-12) << b;
                }
            }
        }
        for (int f = 0; f < 2; ++f)
            ASSERT_NEAR (cycleDistance (m.flowPhase (f), hostPhase (ppq, beats[f])), 0.0, 1.0e-6) << f;

        // The jump: each Flow is pulled to the new host phase within 40 ms,
        // the shorter way round.
        ppq += jump * beats[0];
        double start[2], pull[2];
        for (int f = 0; f < 2; ++f)
        {
            start[f] = m.flowPhase (f);
            pull[f] = cycleDistance (hostPhase (ppq, beats[f]), start[f]);
        }
        const int pullSamples = (int) (0.04 * rate);
        for (int n = 0; n < pullSamples; ++n)
        {
            // The host position is sent again at every block start and advances with the
            // transport.
            if (n % block == 0)
                m.begin (s, bpm, ppq + n * ppqPerSample, true);
            m.tick (0.0f, 1.0f);
            // After 960 of the 1920 pull samples, half of the initial pull must remain, so the
            // pull closes linearly.
            if (n == pullSamples / 2 - 1)
                for (int f = 0; f < 2; ++f)
                {
                    const double host = hostPhase (ppq + (n + 1) * ppqPerSample, beats[f]);
                    EXPECT_NEAR (cycleDistance (host, m.flowPhase (f)), 0.5 * pull[f], 1.0e-6) << "jump " << jump << " flow " << f;
                }
        }
        for (int f = 0; f < 2; ++f)
        {
            const double host = hostPhase (ppq + pullSamples * ppqPerSample, beats[f]);
            EXPECT_NEAR (cycleDistance (host, m.flowPhase (f)), 0.0, 1.0e-6) << "jump " << jump << " flow " << f;
        }
        // Flow I's movement during the pull had the sign of the short way.
        const double travelled = cycleDistance (m.flowPhase (0), start[0]) - pullSamples * ppqPerSample / beats[0];
        EXPECT_NEAR (travelled, std::remainder (jump, 1.0), 1.0e-6) << jump;
    }
}

TEST (NimbModulation, WanderSharesOneGeneratorAndRestartsOnReset)
{
    // Both Flows locked to the same division wrap on the same samples; if each
    // had its own copy of the generator they would draw the same values.
    NimbModulation::Settings s;
    // Wave 2 is the random wave that the test name calls Wander.
    s.flow1Wave = s.flow2Wave = 2;
    s.flow1Sync = s.flow2Sync = true;
    s.flow1Division = s.flow2Division = 4; // 1/16

    NimbModulation m;
    m.prepare (rate);
    auto play = [&]
    {
        std::vector<float> trace;
        double ppq = 0.0;
        // Each 512-sample block advances the host by 512 × 2 / 48000 quarter notes, the rate at
        // 120 BPM.
        for (int b = 0; b < 200; ++b, ppq += 512 * 2.0 / rate)
        {
            m.begin (s, 120.0, ppq, true);
            for (int n = 0; n < 512; ++n)
            {
                m.tick (0.0f, 1.0f);
                trace.push_back (m.display().flow1Wave);
                trace.push_back (m.display().flow2Wave);
            }
        }
        return trace;
    };

    const auto first = play();
    double apart = 0.0;
    // Skips the first 4000 ticks; from there each Flow's value must stay within ±1, and the two
    // must differ by more than 0.05 on average.
    for (size_t i = 4000 * 2; i < first.size(); i += 2)
    {
        ASSERT_LE (std::abs (first[i]), 1.0f);
        apart += std::abs (first[i] - first[i + 1]);
    }
    EXPECT_GT (apart / (double) (first.size() / 2 - 4000), 0.05);

    // reset must restart the generator and all other state, since reusing the object has to
    // reproduce the first trace exactly.
    m.reset();
    EXPECT_EQ (play(), first);
}
