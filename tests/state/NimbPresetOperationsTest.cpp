/*
 * Exercises the processor's preset handling: loading factory presets by index, saving and loading
 * preset files, the mix lock, the recent-files list, stepping through the menu and recent files,
 * rejecting crafted fixture files and migrating older ones. Each test builds its own NimbProcessor
 * and judges the outcome by what it exposes: display name, selected preset, parameter values,
 * frozen clip and undo state. holdATone gives an instance held audio that presets may carry or
 * drop, and fixture locates files in the fixtures folder. Files written by a test go into a
 * NimbTempFolder.
 */
#include "helpers/NimbTestHost.h"
#include "helpers/NimbTestSignals.h"
#include "plugin/NimbProcessor.h"
#include "helpers/NimbTempFolder.h"
#include <gtest/gtest.h>

namespace
{
/** Holds two seconds of a tone under Freeze. */
void holdATone (NimbProcessor& p)
{
    nimbHoldTone (p, 48000.0, 190);
    // Being a gtest ASSERT inside a void helper, a failure here returns only from this function,
    // not from the calling test.
    ASSERT_NE (p.frozenClip(), nullptr);
}

juce::File fixture (const juce::String& name)
{
    // The name comes without its extension, so fixture ("valid_v3_old") resolves to
    // presets/valid_v3_old.nimbpreset under NIMB_FIXTURES_DIR.
    return juce::File (NIMB_FIXTURES_DIR).getChildFile ("presets").getChildFile (name + ".nimbpreset");
}
} // namespace

TEST (NimbPresetOperations, FactoryLoadSetsIdentityKeepsTheClipAndIsOneUndoStep)
{
    NimbProcessor p;
    holdATone (p);
    const auto clip = p.frozenClip();
    // A learned value is seeded so the check after the load can show that loading resets it to
    // zero.
    p.audition().learned[0].store (4.0f);
    // Captured so the check after the load can show that the load advances the match generation.
    const int generation = p.audition().matchGeneration.load();
    EXPECT_EQ (p.presetDisplayName(), "Unsaved preset");
    ASSERT_FALSE (p.canUndo());

    p.preset (3);
    EXPECT_EQ (p.presetDisplayName(), "Moonlit Keys"); // no star: Freeze belongs to the performance
    EXPECT_FLOAT_EQ (p.parameterValue ("transform"), 0.62f);
    EXPECT_EQ (p.audition().learned[0].load(), 0.0f);
    EXPECT_GT (p.audition().matchGeneration.load(), generation);
    ASSERT_TRUE (p.canUndo());
    // One undo brings back "no factory selection" (-1) and empties the history, so the whole load
    // counted as a single step.
    p.undoEdit();
    EXPECT_EQ (p.selectedPreset(), -1);
    EXPECT_FALSE (p.canUndo());

    // Browsing presets plays the held moment through each of them.
    p.preset (40); // clamped to 29
    EXPECT_EQ (p.selectedPreset(), 29);
    juce::MidiBuffer midi;
    // Ten silent 512-sample blocks run after the load. Freeze still reads 1 and the clip's first
    // channel matches the one held before, so a preset load keeps the held audio.
    for (int block = 0; block < 10; ++block)
    {
        juce::AudioBuffer<float> b (2, 512);
        b.clear();
        p.processBlock (b, midi);
    }
    EXPECT_EQ (p.parameterValue ("freeze"), 1.0f);
    const auto held = p.frozenClip();
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (held->channels[0], clip->channels[0]);
}

// Walks all 30 factory presets. After each load the modified flag must stay false and the name
// must carry no star.
TEST (NimbPresetOperations, EveryFactoryPresetLoadsUnmodified)
{
    // The parameters snap values to their steps; the star must not appear
    // just because of that.
    NimbProcessor p;
    for (int n = 0; n < 30; ++n)
    {
        p.preset (n);
        // Streaming the preset name identifies which entry failed.
        EXPECT_FALSE (p.presetModified()) << nimbFactoryPresets()[(size_t) n].name;
        EXPECT_EQ (p.presetDisplayName(), nimbFactoryPresets()[(size_t) n].name);
    }
}

TEST (NimbPresetOperations, MixLockKeepsMixAndShowsTheStar)
{
    NimbTempFolder tmp;
    NimbProcessor p;
    p.preset (10);
    // The saved file records preset 10, whose mix is 0.82 and whose transform is 0.58, per the
    // checks below.
    ASSERT_TRUE (p.savePreset (tmp / "Mine.nimbpreset").wasOk()); // mix 0.82

    for (const bool fromFile : { false, true })
    {
        nimbSetParameter (p, "mix", 0.3f);
        p.setMixLocked (true);
        // The comma expression gives the factory branch an ok Result, so the file load and the
        // factory load share the same checks.
        const auto result = fromFile ? p.loadPreset (tmp / "Mine.nimbpreset", false) : (p.preset (10), juce::Result::ok());
        ASSERT_TRUE (result.wasOk());
        EXPECT_FLOAT_EQ (p.parameterValue ("mix"), 0.3f) << fromFile;
        EXPECT_FLOAT_EQ (p.parameterValue ("transform"), 0.58f) << fromFile;
        // The star appears because the locked mix of 0.3 differs from the preset's 0.82.
        EXPECT_EQ (p.presetDisplayName(), fromFile ? "Mine *" : "Still Water *");

        p.setMixLocked (false);
        nimbSetParameter (p, "mix", 0.82f);
        // Setting the mix back to 0.82 clears the flag. The modified state therefore compares
        // current values with the preset's values, not whether an edit happened.
        EXPECT_FALSE (p.presetModified()) << fromFile;
    }
}

TEST (NimbPresetOperations, SaveAndLoadCarryTheSoundIdentityAndHeldAudio)
{
    NimbTempFolder tmp;
    NimbProcessor p;
    holdATone (p);
    p.preset (21);
    const auto values = p.currentValues();
    const auto clip = p.frozenClip();
    ASSERT_NE (clip, nullptr);

    const auto file = tmp / "Night.nimbpreset";
    // Saving moves the identity to the file: its name without the extension, its full path, and a
    // factory selection of -1.
    ASSERT_TRUE (p.savePreset (file).wasOk());
    EXPECT_EQ (p.presetDisplayName(), "Night");
    EXPECT_EQ (p.currentPresetFile(), file.getFullPathName());
    EXPECT_EQ (p.selectedPreset(), -1);
    // With Freeze on, the held audio is embedded in a FrozenAudio element.
    EXPECT_TRUE (file.loadFileAsString().contains ("<FrozenAudio>"));

    NimbProcessor other;
    // The second instance is prepared at 48000 Hz, the same rate holdATone passes, before it loads
    // held audio.
    other.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (other.loadPreset (file, true).wasOk());
    EXPECT_EQ (other.currentValues(), values);
    EXPECT_EQ (other.presetDisplayName(), "Night");
    // Passing true marks the dialog path, which adds the file to the recent list. A fresh instance
    // then lists only this path.
    EXPECT_EQ (other.recentPresetFiles(), juce::StringArray (file.getFullPathName()));
    const auto loaded = other.frozenClip();
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->length, clip->length);
    EXPECT_EQ (loaded->channels[0], clip->channels[0]);

    // Saved with Freeze off: no held audio in the file, and loading it lets go of the clip.
    nimbSetParameter (other, "freeze", 0.0f);
    ASSERT_TRUE (other.savePreset (tmp / "Thawed.nimbpreset").wasOk());
    EXPECT_FALSE ((tmp / "Thawed.nimbpreset").loadFileAsString().contains ("FrozenAudio"));
    // The first instance still holds its own clip from holdATone, so the load visibly releases it.
    ASSERT_TRUE (p.loadPreset (tmp / "Thawed.nimbpreset", false).wasOk());
    EXPECT_EQ (p.frozenClip(), nullptr);

    // Undoing the load brings back the previous name, reference and clip.
    p.undoEdit();
    EXPECT_EQ (p.presetDisplayName(), "Night");
    EXPECT_NE (p.frozenClip(), nullptr);
}

TEST (NimbPresetOperations, FailedSaveChangesNothing)
{
    NimbTempFolder tmp;
    NimbProcessor p;
    p.preset (4);
    // The name is 251 characters (240 x plus .nimbpreset). It can be created and written just
    // below, yet savePreset is expected to fail on it.
    const auto target = tmp / (juce::String::repeatedString ("x", 240) + ".nimbpreset");
    {
        juce::FileOutputStream old (target);
        old << "keep me";
    }
    EXPECT_EQ (p.savePreset (target).getErrorMessage(), "Could not save preset. Choose a writable folder.");
    EXPECT_EQ (target.loadFileAsString(), "keep me");
    // Still factory preset 4's name, so the failed save did not adopt the target as the identity.
    EXPECT_EQ (p.presetDisplayName(), "Silk Strings");
    EXPECT_TRUE (p.recentPresetFiles().isEmpty());
}

TEST (NimbPresetOperations, RecentFilesAreCappedAndReorderedOnlyByTheDialogPath)
{
    NimbTempFolder tmp;
    NimbProcessor p;
    for (int i = 0; i < 30; ++i)
        p.rememberPreset (tmp / ("p" + juce::String (i) + ".nimbpreset"));
    auto recent = p.recentPresetFiles();
    ASSERT_EQ (recent.size(), 24);
    EXPECT_TRUE (recent[0].endsWith ("p29.nimbpreset"));
    EXPECT_TRUE (recent[23].endsWith ("p6.nimbpreset"));

    p.rememberPreset (tmp / "p10.nimbpreset"); // already present: moves to the front
    recent = p.recentPresetFiles();
    EXPECT_EQ (recent.size(), 24);
    EXPECT_TRUE (recent[0].endsWith ("p10.nimbpreset"));
    // p29 shifts to second place. The size stays 24 because the moved entry was not duplicated.
    EXPECT_TRUE (recent[1].endsWith ("p29.nimbpreset"));

    const auto file = tmp / "p20.nimbpreset";
    ASSERT_TRUE (p.savePreset (file).wasOk()); // a save remembers
    // p29 is put back in front so that p20 is not first, letting the dialog load below show its
    // reordering.
    p.rememberPreset (tmp / "p29.nimbpreset");
    const auto before = p.recentPresetFiles();
    ASSERT_TRUE (p.loadPreset (file, false).wasOk()); // browser or stepping: no reordering
    EXPECT_EQ (p.recentPresetFiles(), before);
    ASSERT_TRUE (p.loadPreset (file, true).wasOk()); // the dialog
    EXPECT_EQ (p.recentPresetFiles()[0], file.getFullPathName());
    // The size is unchanged because p20 was already listed and only moved.
    EXPECT_EQ (p.recentPresetFiles().size(), 24);
}

TEST (NimbPresetOperations, SteppingFollowsTheMenuThenTheRecentFilesAndWraps)
{
    NimbTempFolder tmp;
    {
        NimbProcessor p;
        // A fresh instance steps forward to factory index 3 and back to index 2. Stepping forward
        // from 2 gives 3 again, so in menu order 3 comes first and 2 last.
        ASSERT_TRUE (p.stepPreset (1).wasOk());
        EXPECT_EQ (p.selectedPreset(), 3);
    }
    {
        NimbProcessor p;
        ASSERT_TRUE (p.stepPreset (-1).wasOk());
        EXPECT_EQ (p.selectedPreset(), 2);
        ASSERT_TRUE (p.stepPreset (1).wasOk()); // wraps from the last factory entry
        EXPECT_EQ (p.selectedPreset(), 3);
        // A zero step succeeds and stays on the current entry.
        EXPECT_TRUE (p.stepPreset (0).wasOk());
        EXPECT_EQ (p.selectedPreset(), 3);
        ASSERT_TRUE (p.stepPreset (-5).wasOk()); // any backward step moves one entry
        EXPECT_EQ (p.selectedPreset(), 2);
    }

    NimbProcessor p;
    const auto first = tmp / "First.nimbpreset";
    const auto second = tmp / "Second.nimbpreset";
    // Second is saved before First, so First heads the recent list.
    p.preset (8);
    ASSERT_TRUE (p.savePreset (second).wasOk());
    p.preset (9);
    ASSERT_TRUE (p.savePreset (first).wasOk()); // recent: First, Second
    p.preset (2);
    // From index 2, the last menu entry, forward steps go through the recent files in list order.
    // After the last recent file they wrap to index 3, and one step back from there reaches the
    // last recent file.
    ASSERT_TRUE (p.stepPreset (1).wasOk());
    EXPECT_EQ (p.presetDisplayName(), "First");
    ASSERT_TRUE (p.stepPreset (1).wasOk());
    EXPECT_EQ (p.presetDisplayName(), "Second");
    EXPECT_EQ (p.recentPresetFiles()[0], first.getFullPathName()); // not reordered
    ASSERT_TRUE (p.stepPreset (1).wasOk());
    EXPECT_EQ (p.selectedPreset(), 3); // wraps to the start of the menu
    ASSERT_TRUE (p.stepPreset (-1).wasOk());
    EXPECT_EQ (p.presetDisplayName(), "Second");

    // A recent file that has gone: its message, and the current preset stays.
    ASSERT_TRUE (second.deleteFile());
    // After Second is deleted, one step reaches First and the next targets the missing file. That
    // step fails with the unsupported-preset message and First stays loaded.
    p.preset (2);
    ASSERT_TRUE (p.stepPreset (1).wasOk());
    const auto result = p.stepPreset (1);
    EXPECT_EQ (result.getErrorMessage(), "This is not a supported Veltra Nimb preset.");
    EXPECT_EQ (p.presetDisplayName(), "First");
}

TEST (NimbPresetOperations, CraftedFilesLoadOrFailWithoutTouchingTheInstance)
{
    // Maps a fixture name prefix to the error message its load must report.
    const std::pair<const char*, const char*> messages[] = {
        { "invalid_unsupported_", "This is not a supported Veltra Nimb preset." },
        { "invalid_damaged_", "The frozen audio in this preset is damaged." },
        { "invalid_count_", "The preset has missing or duplicate controls." },
        { "invalid_value_", "The preset contains an invalid value." },
        { "invalid_control_", "The preset contains a missing or out-of-range control." },
    };
    const auto files = juce::File (NIMB_FIXTURES_DIR).getChildFile ("presets").findChildFiles (juce::File::findFiles, false, "*.nimbpreset");
    // Requiring at least 20 fixtures keeps an empty or wrong folder from passing with no
    // iterations.
    ASSERT_GE (files.size(), 20);
    for (const auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();
        NimbProcessor p;
        p.preset (14);
        // A known recent entry lets the test show that a failed dialog load does not add its file.
        p.rememberPreset (juce::File ("/somewhere/else.nimbpreset"));
        // A snapshot of the history, compared with NimbHistory::same after a failed load to show
        // nothing changed.
        const auto before = p.history().capture();
        const bool couldUndo = p.canUndo();
        const auto result = p.loadPreset (file, true);

        if (name.startsWith ("valid_"))
        {
            ASSERT_TRUE (result.wasOk()) << name << ": " << result.getErrorMessage();
            for (const auto& [id, value] : p.currentValues())
            {
                const auto range = p.parameters().getParameter (id)->getNormalisableRange();
                // Every loaded value must lie within its parameter's normalisable range, inclusive
                // at both ends.
                EXPECT_TRUE (value >= range.start && value <= range.end) << name << " " << id;
            }
            EXPECT_EQ (p.presetDisplayName(), name);
            continue;
        }
        juce::String expected;
        // Picks the message whose prefix starts the file name. A fixture matching none trips the
        // assertion that follows.
        for (const auto& [prefix, message] : messages)
            if (name.startsWith (prefix))
                expected = message;
        ASSERT_TRUE (expected.isNotEmpty()) << "unexpected fixture " << name;
        EXPECT_EQ (result.getErrorMessage(), expected) << name;
        EXPECT_TRUE (NimbHistory::same (before, p.history().capture())) << name;
        // The recent list keeps only the seeded entry, even though the load went through the
        // dialog path.
        EXPECT_EQ (p.recentPresetFiles(), juce::StringArray ("/somewhere/else.nimbpreset")) << name;
        EXPECT_EQ (p.canUndo(), couldUndo) << name;
    }
}

TEST (NimbPresetOperations, OldFilesMigrate)
{
    NimbProcessor p;
    // The old file lacks newer controls. They come in as tremoloEnabled 0, refined 0 and
    // shimmerDamping 6500, and the filled values do not count as a modification.
    ASSERT_TRUE (p.loadPreset (fixture ("valid_v3_old"), false).wasOk());
    EXPECT_EQ (p.parameterValue ("tremoloEnabled"), 0.0f);
    EXPECT_EQ (p.parameterValue ("refined"), 0.0f);
    EXPECT_FLOAT_EQ (p.parameterValue ("shimmerDamping"), 6500.0f);
    EXPECT_FALSE (p.presetModified());

    // A file with a partial set of controls keeps its spaceTail of 12, while refined still reads
    // 0.
    ASSERT_TRUE (p.loadPreset (fixture ("valid_v6_partial_refined"), false).wasOk());
    EXPECT_FLOAT_EQ (p.parameterValue ("spaceTail"), 12.0f);
    EXPECT_EQ (p.parameterValue ("refined"), 0.0f);
}
