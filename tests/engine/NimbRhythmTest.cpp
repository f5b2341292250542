/*
 * Checks the rhythm stage's lists of note names (their sizes and where given names sit) and the
 * conversion of a note length in beats, at a tempo, into a rate in hertz, with the tempo and the
 * list index clamped at their ends.
 */
#include "engine/NimbRhythm.h"
#include <gtest/gtest.h>

TEST (NimbRhythm, ListsHaveTheirSizesAndOrder)
{
    EXPECT_EQ (NimbRhythm::motionNames.size(), 26);
    EXPECT_EQ (NimbRhythm::stutterNames.size(), 24);
    EXPECT_EQ (NimbRhythm::motionNames[9], "4/1");
    EXPECT_EQ (NimbRhythm::motionNames[25], "1/128 triplet");
    EXPECT_EQ (NimbRhythm::stutterNames[11], "1/8 dotted");
    EXPECT_EQ (NimbRhythm::stutterNames[16], "1/1 triplet");
}

TEST (NimbRhythm, SyncedRates)
{
    // Each expected rate is the clamped tempo over 60, divided by the beats in one cycle. At 120
    // BPM, two beats a second over a dotted eighth's 0.75 beat gives 8/3 Hz, written 120/45. A
    // tempo of 999 becomes 400, which over the 4 beats of "1/1" gives 400/240 Hz.
    struct Case { double bpm; double beats; double hz; };
    const Case cases[] = {
        { 120.0, NimbRhythm::motionBeatsAt (2), 1.0 },           // "1/2" at 120 BPM
        { 120.0, NimbRhythm::motionBeatsAt (9), 0.125 },         // "4/1"
        { 120.0, NimbRhythm::stutterBeatsAt (11), 120.0 / 45.0 }, // "1/8 dotted": 375 ms
        { 10.0, NimbRhythm::motionBeatsAt (2), 20.0 / 120.0 },   // tempo clamped to 20
        { 999.0, NimbRhythm::motionBeatsAt (3), 400.0 / 240.0 }, // and to 400
        { 120.0, NimbRhythm::motionBeatsAt (40), 120.0 / (60.0 / 48.0) }, // index clamped to "1/128 triplet"
        { 120.0, NimbRhythm::stutterBeatsAt (18), 120.0 / 40.0 }, // "1/4 triplet" = 2/3 beat
        { 120.0, NimbRhythm::stutterBeatsAt (-3), 0.5 },           // clamped to "1/1"
    };
    for (const auto& c : cases)
        EXPECT_NEAR (NimbRhythm::syncedRate (c.bpm, c.beats), c.hz, 1e-9) << c.bpm << " " << c.beats;
}
