/*
 * Exercises scene export: finishLevels' gain and fade-out, immediate refusal without held audio or
 * while an export is running, and a 20-second 48 kHz 24-bit stereo file rendered while the live
 * instance stays unchanged. It also checks that nothing is written when the processor is destroyed
 * mid-export, and that synced effects use the tempo captured at the start. Results normally reach
 * the callback through the message loop, which the tests pump via nimbPumpMessagesUntil.
 * exportAndWait wraps that pattern.
 */
#include "NimbMessagePump.h"
#include "helpers/NimbTestHost.h"
#include "helpers/NimbTestSignals.h"
#include "plugin/NimbProcessor.h"
#include "state/NimbSceneExport.h"
#include "helpers/NimbTempFolder.h"
#include <gtest/gtest.h>
#include <optional>

namespace
{
/** A live instance at 44.1 kHz holding two seconds of a loud tone. */
void holdALoudTone (NimbProcessor& p)
{
    // The tone is held at 44100 Hz, while the exported file is checked at 48000 Hz.
    nimbHoldTone (p, 44100.0, 180, 220.0, 0.8f);
    ASSERT_NE (p.frozenClip(), nullptr);
}

std::optional<juce::Result> exportAndWait (NimbProcessor& p, const juce::File& target)
{
    std::optional<juce::Result> outcome;
    p.exportScene (target, [&] (juce::Result r) { outcome = r; });
    // Pumps messages for up to 120000 ms. The optional stays empty if no result arrived.
    nimbPumpMessagesUntil ([&] { return outcome.has_value(); }, 120000);
    return outcome;
}
} // namespace

TEST (NimbSceneExport, LevelsAreScaledOnlyAboveTheCeilingAndFadedOut)
{
    const int length = 20000;
    struct Case { float level; float expectedGain; };
    // A peak of 1.96 is halved to 0.98, while 0.98 and 0.3 are untouched. Channel 1 holds minus
    // half the level, so one gain set by the louder channel applies to both.
    for (const auto c : { Case { 1.96f, 0.5f }, Case { 0.98f, 1.0f }, Case { 0.3f, 1.0f } })
    {
        juce::AudioBuffer<float> audio (2, length);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), ch == 0 ? c.level : -c.level * 0.5f, length);
        NimbSceneExport::finishLevels (audio);
        const float scaled = c.level * c.expectedGain;
        EXPECT_FLOAT_EQ (audio.getSample (0, 0), scaled) << c.level;
        // Sample length-4801 and sample length-4800 still hold the full scaled level. The last
        // sample is the level divided by 4800, so the fade covers the final 4800 samples. For
        // example, 1.96 becomes 0.98, which ends at 0.98/4800.
        EXPECT_FLOAT_EQ (audio.getSample (0, length - 4801), scaled) << c.level;
        EXPECT_FLOAT_EQ (audio.getSample (0, length - 4800), scaled) << c.level;
        EXPECT_FLOAT_EQ (audio.getSample (0, length - 1), scaled / 4800.0f) << c.level;
        EXPECT_FLOAT_EQ (audio.getSample (1, length - 1), -0.5f * scaled / 4800.0f) << c.level;
    }
}

TEST (NimbSceneExport, RefusesWithoutAHeldSound)
{
    // Provides the message loop that delivers posted export results.
    juce::ScopedJuceInitialiser_GUI messages;
    NimbTempFolder tmp;
    NimbProcessor p;
    p.prepareToPlay (48000.0, 512);
    std::optional<juce::Result> outcome;
    p.exportScene (tmp / "scene.wav", [&] (juce::Result r) { outcome = r; });
    ASSERT_TRUE (outcome.has_value()); // at once, not posted
    EXPECT_EQ (outcome->getErrorMessage(), "Capture a sound with Freeze before exporting.");
    EXPECT_FALSE ((tmp / "scene.wav").exists());
}

TEST (NimbSceneExport, WritesTwentySecondsAt48kHzAndLeavesTheLiveInstanceAlone)
{
    juce::ScopedJuceInitialiser_GUI messages;
    NimbTempFolder tmp;
    NimbProcessor p;
    holdALoudTone (p);
    p.audition().bypass.store (true); // the copy renders wet solo whatever the live switches say
    const auto clip = p.frozenClip();
    const auto target = tmp / "scene.wav";

    std::optional<juce::Result> second;
    std::optional<juce::Result> first;
    p.exportScene (target, [&] (juce::Result r) { first = r; });
    // The second call, made while the first export runs, fails immediately, and its callback fires
    // before the call returns.
    p.exportScene (target, [&] (juce::Result r) { second = r; });
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (second->getErrorMessage(), "A scene export is already running.");
    ASSERT_TRUE (nimbPumpMessagesUntil ([&] { return first.has_value(); }, 120000));
    ASSERT_TRUE (first->wasOk()) << first->getErrorMessage();

    // The live bypass, wet-solo switch, Freeze and clip all keep their values, so the export
    // worked on a copy.
    EXPECT_TRUE (p.audition().bypass.load());
    EXPECT_FALSE (p.audition().wetSolo.load());
    EXPECT_EQ (p.parameterValue ("freeze"), 1.0f);
    EXPECT_EQ (p.frozenClip(), clip);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (target));
    ASSERT_NE (reader, nullptr);
    // 960000 samples is 20 seconds at 48000 Hz.
    EXPECT_EQ (reader->lengthInSamples, 960000);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);

    juce::AudioBuffer<float> audio (2, 960000);
    reader->read (&audio, 0, 960000, 0, true, true);
    EXPECT_TRUE (NimbTestSignals::allFinite (audio));
    // The peak stays at the 0.98 ceiling that finishLevels applies, with 0.0001 of slack.
    EXPECT_LE (NimbTestSignals::peak (audio), 0.9801f);
    EXPECT_GT (NimbTestSignals::rms (audio, 0, 48000, 6 * 48000), 0.01); // the held chord sounds
    for (int ch = 0; ch < 2; ++ch) // faded to 1/4800 of at most the ceiling
        EXPECT_LE (std::abs (audio.getSample (ch, 959999)), 0.98f / 4800.0f + 1.0e-6f);

    // A second export replaces the finished worker and succeeds again.
    const auto again = exportAndWait (p, tmp / "again.wav");
    ASSERT_TRUE (again.has_value());
    EXPECT_TRUE (again->wasOk());
}

TEST (NimbSceneExport, ClosingThePluginDuringAnExportWritesNothing)
{
    juce::ScopedJuceInitialiser_GUI messages;
    NimbTempFolder tmp;
    bool called = false;
    {
        NimbProcessor p;
        holdALoudTone (p);
        p.exportScene (tmp / "scene.wav", [&] (juce::Result) { called = true; });
        // 50 ms lets the export get under way before the processor goes out of scope.
        juce::Thread::sleep (50);
    }
    // Pumps for 300 ms with a condition that is never true, so any posted callback would have been
    // delivered.
    nimbPumpMessagesUntil ([] { return false; }, 300);
    EXPECT_FALSE (called);
    // No files remain: neither the target nor a temporary.
    EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// A synced effect in the scene follows the host tempo captured when the
// export starts: the live instance moving to another tempo meanwhile changes
// nothing in the file, while a different captured tempo gives other audio.
TEST (NimbSceneExport, SyncedEffectsUseTheTempoCapturedAtTheStart)
{
    juce::ScopedJuceInitialiser_GUI messages;
    NimbTempFolder tmp;
    NimbProcessor p;
    NimbTestPlayHead head;
    head.bpm = 60.0;
    head.playing = true;
    p.setPlayHead (&head);
    // Sync-driven stutter plus tremolo makes the rendered audio depend on the tempo.
    for (const auto& [id, value] : { std::pair<const char*, float> { "stutterOn", 1.0f }, { "tremoloEnabled", 1.0f },
                                     { "stutterSync", 1.0f }, { "stutterDepth", 1.0f } })
        nimbSetParameter (p, id, value);
    holdALoudTone (p);

    // Sets the play head's tempo and processes one silent block, so the live instance reads the
    // new bpm.
    const auto liveBlock = [&p] (double bpm, NimbTestPlayHead& h)
    {
        h.bpm = bpm;
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
    };

    std::optional<juce::Result> first;
    p.exportScene (tmp / "first.wav", [&] (juce::Result r) { first = r; });
    for (int i = 0; i < 20; ++i) // the host speeds up while the export runs
        liveBlock (180.0, head);
    ASSERT_TRUE (nimbPumpMessagesUntil ([&] { return first.has_value(); }, 120000));
    ASSERT_TRUE (first->wasOk());

    // Back at 60 bpm, the next export must be byte-identical to the first, which shows the first
    // kept 60 despite the 180 bpm blocks.
    liveBlock (60.0, head);
    ASSERT_TRUE (exportAndWait (p, tmp / "again.wav").value_or (juce::Result::fail ("timed out")).wasOk());
    liveBlock (180.0, head);
    // Exporting after the tempo moves to 180 bpm must give different bytes.
    ASSERT_TRUE (exportAndWait (p, tmp / "faster.wav").value_or (juce::Result::fail ("timed out")).wasOk());

    juce::MemoryBlock a, b, c;
    (tmp / "first.wav").loadFileAsData (a);
    (tmp / "again.wav").loadFileAsData (b);
    (tmp / "faster.wav").loadFileAsData (c);
    // A file of real size, so the equality below does not compare empty files.
    EXPECT_GT (a.getSize(), 1000u);
    EXPECT_TRUE (a == b);
    EXPECT_FALSE (a == c);
}
