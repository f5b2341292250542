#include "NimbEditorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

// The meter's ballistics on a clock the test moves by hand.
namespace
{
struct MeterFixture : ::testing::Test
{
    std::atomic<float> left{ 0.0f }, right{ 0.0f };
    double now = 100.0;
    NimbStereoMeter meter{ left, right, "IN", [this] { return now; } };

    void tickAfter (double seconds)
    {
        now += seconds;
        meter.tick();
    }
    /** Silent ticks at 30 Hz for `seconds`. */
    void run (double seconds)
    {
        for (int i = 0; i < juce::roundToInt (seconds * 30.0); ++i)
            tickAfter (1.0 / 30.0);
    }
};

const float minusSix = 20.0f * std::log10 (0.5f);
} // namespace

TEST_F (MeterFixture, TakesEachPeakOnceAndNamesItself)
{
    EXPECT_EQ (meter.getName(), "inputStereoMeter");
    EXPECT_EQ (meter.getTitle(), "IN stereo peak meter");
    left = 0.5f;
    right = 0.25f;
    meter.tick();
    EXPECT_EQ (left.load(), 0.0f); // consumed, so the audio thread starts a new maximum
    EXPECT_NEAR (meter.displayLevel (0), minusSix, 1.0e-4f);
    EXPECT_NEAR (meter.displayLevel (1), 2.0f * minusSix, 1.0e-4f);

    NimbStereoMeter out (left, right, "OUT");
    EXPECT_EQ (out.getName(), "outputStereoMeter");
}

// After a -6 dBFS peak the bar falls at 24 dB/s; the hold marker stays for a
// second, then falls at 18 dB/s and never below the bar.
TEST_F (MeterFixture, BarFallsAndHoldWaitsThenFollows)
{
    left = 0.5f;
    meter.tick();
    run (0.9);
    EXPECT_NEAR (meter.displayLevel (0), minusSix - 24.0f * 0.9f, 0.01f);
    EXPECT_NEAR (meter.holdLevel (0), minusSix, 1.0e-4f);

    run (0.5); // 1.4 s: about 0.4 s of hold fall
    EXPECT_LT (meter.holdLevel (0), minusSix - 18.0f * 0.3f);
    EXPECT_GT (meter.holdLevel (0), minusSix - 18.0f * 0.45f);
    EXPECT_GE (meter.holdLevel (0), meter.displayLevel (0));

    run (6.0);
    EXPECT_EQ (meter.holdLevel (0), meter.displayLevel (0));
    EXPECT_LE (meter.displayLevel (0), NimbStereoMeter::floorDb);
}

// A stalled editor (window hidden, host busy) decays by at most 0.25 s.
TEST_F (MeterFixture, LongPauseDecaysAtMostAQuarterSecond)
{
    left = 0.5f;
    meter.tick();
    tickAfter (10.0);
    EXPECT_NEAR (meter.displayLevel (0), minusSix - 24.0f * 0.25f, 1.0e-3f);
    tickAfter (-5.0); // a clock that steps back decays nothing
    EXPECT_NEAR (meter.displayLevel (0), minusSix - 24.0f * 0.25f, 1.0e-3f);
}

// Full scale lights the lamp for three seconds after the tick that saw it;
// a later full-scale sample extends it.
TEST_F (MeterFixture, ClipLampHoldsThreeSecondsFromTheLastOverload)
{
    right = 1.0f;
    meter.tick();
    EXPECT_FALSE (meter.clipLit (0));
    EXPECT_TRUE (meter.clipLit (1));
    tickAfter (1.0);
    right = 1.5f;
    tickAfter (0.0);
    now += 2.9;
    EXPECT_TRUE (meter.clipLit (1));
    now += 0.2;
    EXPECT_FALSE (meter.clipLit (1));

    left = 0.999f; // just below full scale is no clip
    meter.tick();
    EXPECT_FALSE (meter.clipLit (0));
}

// The meter repaints while what it shows moves and stays quiet at rest, so an
// open window with silent audio costs nothing.
TEST_F (MeterFixture, RepaintsOnlyWhileItsPictureChanges)
{
    auto* recorder = new RepaintRecorder;
    meter.setVisible (true);
    meter.setSize (125, 35);
    meter.setCachedComponentImage (recorder); // the meter owns it
    const auto repaintsDuring = [&] (double seconds)
    {
        recorder->areas.clear();
        run (seconds);
        return recorder->areas.getNumRectangles() > 0;
    };

    left = 0.5f;
    EXPECT_TRUE (repaintsDuring (0.1));
    EXPECT_TRUE (repaintsDuring (3.0)); // falling
    run (3.0);                          // the hold marker reaches the floor
    EXPECT_FALSE (repaintsDuring (5.0));

    right = 0.0001f; // -80 dBFS: below the scale, nothing to show
    EXPECT_FALSE (repaintsDuring (0.1));
    right = 0.1f;
    EXPECT_TRUE (repaintsDuring (0.1));
}
