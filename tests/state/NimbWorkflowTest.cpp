/*
 * Drives NimbProcessor through the NimbWorkflow fixture to check its undo history and its A/B
 * comparison slots. The fixture imitates an editor attachment: press and release open and close a
 * parameter gesture, move sets a value, and drag does all three in order. Only changes made inside
 * a gesture on the message thread become steps. Overlapping gestures form one step, the latest 100
 * steps are kept, and a new step clears redo. Slot switches are undoable steps, while copying a
 * slot and setting the Mix lock add none.
 */
#include "helpers/NimbTestHost.h"
#include "helpers/NimbTestSignals.h"
#include "plugin/NimbProcessor.h"
#include <gtest/gtest.h>
#include <thread>

// Undo/redo of the user's gestures and the A/B comparison slots.

namespace
{
class NimbWorkflow : public ::testing::Test
{
protected:
    void SetUp() override { juce::MessageManager::getInstance(); } // this thread is the message thread

    // Dereferences getParameter directly, so every id used must exist.
    juce::RangedAudioParameter& parameter (const char* id) { return *p.parameters().getParameter (id); }

    void press (const char* id) { parameter (id).beginChangeGesture(); }
    void release (const char* id) { parameter (id).endChangeGesture(); }
    void move (const char* id, float value) { nimbSetParameter (p, id, value); }

    /** A knob dragged from press to release, as an editor attachment does it. */
    void drag (const char* id, float value)
    {
        press (id);
        move (id, value);
        release (id);
    }

    float value (const char* id) const { return p.parameterValue (id); }

    // Undoes everything and returns the count; the parameters end at the oldest state the history
    // can still reach.
    int undoSteps()
    {
        int steps = 0;
        for (; p.canUndo(); ++steps)
            p.undoEdit();
        return steps;
    }

    // Runs 20 blocks (10240 samples) at 48 kHz with freeze set outside any gesture, so holding
    // audio adds no step.
    void holdSomeAudio()
    {
        p.prepareToPlay (48000.0, 512);
        move ("freeze", 1.0f);
        juce::MidiBuffer midi;
        for (int block = 0; block < 20; ++block)
        {
            juce::AudioBuffer<float> b (2, 512);
            NimbTestSignals::sine (b, 330.0, 48000.0, 0.3f, block * 512);
            p.processBlock (b, midi);
        }
        ASSERT_NE (p.frozenClip(), nullptr);
    }

    NimbProcessor p;
};
} // namespace

TEST_F (NimbWorkflow, OneGestureIsOneStep)
{
    // Set without a gesture, so 0.3 is the base the gesture's step returns to.
    move ("space", 0.3f);
    drag ("space", 0.5f);
    ASSERT_TRUE (p.canUndo());
    p.undoEdit();
    EXPECT_NEAR (value ("space"), 0.3f, 1e-6f);
    EXPECT_FALSE (p.canUndo());
    ASSERT_TRUE (p.canRedo());
    p.redoEdit();
    EXPECT_NEAR (value ("space"), 0.5f, 1e-6f);
    EXPECT_TRUE (p.canUndo());
    EXPECT_FALSE (p.canRedo());
}

TEST_F (NimbWorkflow, GestureWithoutChangeAddsNoStep)
{
    press ("space");
    release ("space");
    EXPECT_FALSE (p.canUndo());

    // Also while the engine republishes a restored clip during the gesture:
    // same audio, new object.
    holdSomeAudio();
    p.restoreFrozen (p.frozenClip());
    press ("space");
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    b.clear();
    p.processBlock (b, midi);
    release ("space");
    EXPECT_FALSE (p.canUndo());
}

TEST_F (NimbWorkflow, OverlappingGesturesCoalesce)
{
    // space is released while transform is still held, and transform moves again afterwards. All
    // of it is one step, which undo takes back to both defaults of 0.65.
    press ("space");
    move ("space", 0.2f);
    press ("transform");
    move ("transform", 0.9f);
    release ("space");
    move ("transform", 0.8f);
    release ("transform");
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_NEAR (value ("space"), 0.65f, 1e-6f);
    EXPECT_NEAR (value ("transform"), 0.65f, 1e-6f);
}

TEST_F (NimbWorkflow, ChangesWithoutGesturesOrOffTheMessageThreadAreNotRecorded)
{
    move ("space", 0.1f);
    // SetUp made this thread the message thread, so a gesture from another thread is off it.
    std::thread host ([this] { drag ("transform", 0.2f); });
    host.join();
    EXPECT_FALSE (p.canUndo());
}

TEST_F (NimbWorkflow, HistoryKeepsTheLatestHundredSteps)
{
    // 101 steps with values i / 200, from 0.005 to 0.505; the oldest falls out of the history.
    for (int i = 1; i <= 101; ++i)
        drag ("space", (float) i / 200.0f);
    EXPECT_EQ (undoSteps(), 100);
    EXPECT_NEAR (value ("space"), 1.0f / 200.0f, 1e-6f); // the first gesture can no longer be undone
}

TEST_F (NimbWorkflow, NewGestureClearsRedo)
{
    drag ("space", 0.2f);
    drag ("space", 0.4f);
    p.undoEdit();
    ASSERT_TRUE (p.canRedo());
    drag ("transform", 0.1f);
    EXPECT_FALSE (p.canRedo());
}

TEST_F (NimbWorkflow, UndoRestoresPresetIdentityAndHeldAudio)
{
    holdSomeAudio();
    const auto heldBefore = p.frozenClip();
    // recordedEdit records the wrapped changes as one step: here a preset identity and the removal
    // of the held clip.
    p.history().recordedEdit ([&]
    {
        p.presets().setIdentity ({ { { "space", 0.2f } }, "Lake", "/presets/Lake.nimbpreset", -1 });
        p.restoreFrozen (nullptr);
    });
    p.undoEdit();
    EXPECT_EQ (p.presets().identity().name, "");
    EXPECT_EQ (p.presets().identity().path, "");
    EXPECT_TRUE (p.presets().identity().reference.empty());
    const auto restored = p.frozenClip();
    ASSERT_NE (restored, nullptr);
    // Compares the samples of channel 0, so a new object holding the same audio passes.
    EXPECT_EQ (restored->channels[0], heldBefore->channels[0]);
}

TEST_F (NimbWorkflow, SwitchingToAnEmptySlotCopiesTheSoundAndItsLevelMatch)
{
    holdSomeAudio();
    move ("space", 0.3f);
    p.audition().learned[0].store (-4.5f);
    const auto heldA = p.frozenClip();

    // Slot B is empty, so switching copies the live sound, the level match from learned[0] into
    // learned[1], and the held clip.
    p.selectComparison (1);
    EXPECT_EQ (p.comparisonSide(), 1);
    EXPECT_NEAR (value ("space"), 0.3f, 1e-6f);
    EXPECT_EQ (p.audition().learned[1].load(), -4.5f);
    EXPECT_EQ (p.frozenClip()->channels[0], heldA->channels[0]);

    move ("space", 0.9f);
    move ("mix", 0.2f);
    p.selectComparison (0);
    EXPECT_NEAR (value ("space"), 0.3f, 1e-6f);
    // Mix was set only on B, so A shows its default of 0.75.
    EXPECT_NEAR (value ("mix"), 0.75f, 1e-6f);
    p.selectComparison (1);
    EXPECT_NEAR (value ("space"), 0.9f, 1e-6f);
    EXPECT_NEAR (value ("mix"), 0.2f, 1e-6f);
}

TEST_F (NimbWorkflow, MixLockHoldsOnSlotSwitchesButNotOnUndo)
{
    move ("mix", 0.4f);
    p.selectComparison (1);
    move ("space", 0.9f);
    move ("mix", 0.1f);
    p.setMixLocked (true);

    // On B, space is 0.9 and Mix 0.1 with the lock on. Switching back to A keeps Mix at 0.1 and
    // sets space to A's 0.65.
    p.selectComparison (0);
    EXPECT_NEAR (value ("space"), 0.65f, 1e-6f);
    EXPECT_NEAR (value ("mix"), 0.1f, 1e-6f); // kept

    // Undo restores each switch's full prior state even while locked; the first undo returns to B
    // as it was.
    p.undoEdit();
    EXPECT_EQ (p.comparisonSide(), 1);
    EXPECT_NEAR (value ("space"), 0.9f, 1e-6f);
    EXPECT_NEAR (value ("mix"), 0.1f, 1e-6f);
    p.undoEdit(); // the first switch: back to A as it was, Mix included
    EXPECT_EQ (p.comparisonSide(), 0);
    EXPECT_NEAR (value ("mix"), 0.4f, 1e-6f);
}

TEST_F (NimbWorkflow, CopyOverwritesTheOtherSlotWithoutApplyingOrUndo)
{
    // Creates slot B and clears the history first, so canUndo below reflects only the copy.
    p.selectComparison (1);
    p.selectComparison (0);
    while (p.canUndo())
        p.undoEdit();
    move ("space", 0.25f);
    p.audition().learned[0].store (2.0f);

    p.copyComparison();
    EXPECT_FALSE (p.canUndo());
    EXPECT_EQ (p.comparisonSide(), 0);
    EXPECT_EQ (p.audition().learned[1].load(), 2.0f);

    move ("space", 0.8f);
    p.selectComparison (1);
    EXPECT_NEAR (value ("space"), 0.25f, 1e-6f);
}

TEST_F (NimbWorkflow, RhythmModeChoicesAreOneStepEach)
{
    // Mode 3 turns tremoloEnabled on and leaves stutterMode as it is (1, later 0 once mode 1 has
    // cleared it). Mode 1 clears both, and mode 2 sets stutter and turns tremolo off.
    struct Case { int mode; float tremolo, stutter; };
    move ("stutterMode", 1.0f);
    for (const auto& c : { Case { 3, 1.0f, 1.0f }, Case { 1, 0.0f, 0.0f }, Case { 3, 1.0f, 0.0f }, Case { 2, 0.0f, 1.0f } })
    {
        p.setRhythmMode (c.mode);
        EXPECT_EQ (value ("tremoloEnabled"), c.tremolo) << c.mode;
        EXPECT_EQ (value ("stutterMode"), c.stutter) << c.mode;
    }
    EXPECT_EQ (undoSteps(), 3); // the first Tremolo choice changed nothing
}
