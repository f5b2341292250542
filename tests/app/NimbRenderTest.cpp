/*
 * Exercises the command-line renderer end to end. parseAndRender runs option parsing and then
 * rendering. Each test either inspects the written WAV through a reader from JUCE's basic formats,
 * or checks that a failed run names its problem and writes nothing. Cases cover demo and file
 * rendering, preset and state selection, scene mode, and the parameter and preset listings.
 */
#include "NimbRender.h"
#include "plugin/NimbProcessor.h"
#include "helpers/NimbTempFolder.h"
#include <gtest/gtest.h>

namespace
{
juce::Result parseAndRender (const juce::StringArray& args)
{
    NimbRender::Options options;
    // A parse failure is returned without rendering, so option errors never reach render.
    if (auto r = NimbRender::parse (args, options); r.failed())
        return r;
    return NimbRender::render (options);
}

std::unique_ptr<juce::AudioFormatReader> open (const juce::File& f)
{
    juce::AudioFormatManager m;
    m.registerBasicFormats();
    // The pointer is null when no registered format can read the file, and tests assert against
    // that.
    return std::unique_ptr<juce::AudioFormatReader> (m.createReaderFor (f));
}
} // namespace

TEST (NimbRender, DemoRendersA24BitFileWithTheTail)
{
    NimbTempFolder tmp;
    const auto out = tmp / "demo.wav";
    ASSERT_TRUE (parseAndRender ({ "--demo", out.getFullPathName(), "--tail", "1", "--set", "output=-6" }).wasOk());
    auto reader = open (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    // The expected 6.5 seconds, 312000 samples at 48000 Hz, includes the one-second tail.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) (6.5 * 48000));

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    const float level = audio.getRMSLevel (0, 0, audio.getNumSamples());
    // An RMS above 0.005 shows sound was rendered, and a peak below 1.0 shows no sample reached
    // full scale.
    EXPECT_GT (level, 0.005f);
    EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 1.0f);
}

TEST (NimbRender, FileRoundTripKeepsRateAndLength)
{
    NimbTempFolder tmp;
    const auto in = tmp / "in.wav";
    const auto phrase = NimbRender::demoPhrase (44100.0);
    ASSERT_TRUE (NimbRender::writeWav (in, phrase, 44100.0).wasOk());
    const auto out = tmp / "out.wav";
    ASSERT_TRUE (parseAndRender ({ in.getFullPathName(), out.getFullPathName(), "--tail", "0.5", "--block", "333" }).wasOk());
    auto reader = open (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    // The output must be the input plus the tail: 0.5 s at 44100 Hz is 22050 samples. The length
    // must hold with the uneven 333-sample block.
    EXPECT_EQ (reader->lengthInSamples, phrase.getNumSamples() + 22050);
}

TEST (NimbRender, BadInputFailsClearlyAndWritesNothing)
{
    NimbTempFolder tmp;
    const auto good = tmp / "good.wav";
    ASSERT_TRUE (NimbRender::writeWav (good, NimbRender::demoPhrase (48000.0), 48000.0).wasOk());
    const auto text = tmp / "text.wav";
    text.replaceWithText ("this is not audio");
    const auto out = (tmp / "out.wav").getFullPathName();
    const auto g = good.getFullPathName();

    struct Case { juce::StringArray args; const char* message; };
    // Each case must fail, carry its message fragment and leave out.wav absent. The cases mix
    // option errors, unreadable input and a missing output folder.
    const Case cases[] = {
        { { (tmp / "missing.wav").getFullPathName(), out }, "cannot read input" },
        { { text.getFullPathName(), out }, "unsupported or damaged" },
        { { g, out, "--set", "nonsense=1" }, "unknown parameter" },
        { { g, out, "--set", "output=12" }, "outside" },
        { { g, out, "--set", "mix=abc" }, "not a number" },
        { { g, out, "--set", "mix" }, "--set needs" },
        { { g, (tmp / "no-such-folder/out.wav").getFullPathName() }, "does not exist" },
        { { g, out, "--block", "0" }, "--block needs" },
        { { g, out, "--frobnicate" }, "unknown option" },
        { { g }, "need an input and an output" },
        { { g, out, "--sample-rate", "44100" }, "--demo only" },
    };
    for (const auto& c : cases)
    {
        const auto result = parseAndRender (c.args);
        ASSERT_TRUE (result.failed()) << c.args.joinIntoString (" ");
        EXPECT_TRUE (result.getErrorMessage().contains (c.message)) << result.getErrorMessage();
        // Every case shares one output path, so a case that wrote the file would also fail each
        // case after it.
        EXPECT_FALSE (juce::File (out).exists()) << c.args.joinIntoString (" ");
    }
}

TEST (NimbRender, FailedRenderLeavesAnExistingOutputAlone)
{
    NimbTempFolder tmp;
    const auto out = tmp / "keep.wav";
    // A failed render must leave an existing output byte-for-byte as it was.
    out.replaceWithText ("previous render");
    EXPECT_TRUE (parseAndRender ({ (tmp / "missing.wav").getFullPathName(), out.getFullPathName() }).failed());
    EXPECT_EQ (out.loadFileAsString(), "previous render");
}

TEST (NimbRender, ParameterListNamesAll101)
{
    const auto lines = juce::StringArray::fromLines (NimbRender::parameterList().trimEnd());
    // The listing has one line per parameter, trailing newline trimmed, from transform first to
    // followSensitivity last.
    ASSERT_EQ (lines.size(), 101);
    EXPECT_TRUE (lines[0].startsWith ("transform"));
    EXPECT_TRUE (lines[100].startsWith ("followSensitivity"));
}

namespace
{
juce::AudioBuffer<float> readAll (const juce::File& f)
{
    auto reader = open (f);
    // With no reader the buffer is empty, and sameAudio never counts an empty buffer as equal.
    juce::AudioBuffer<float> audio (2, reader != nullptr ? (int) reader->lengthInSamples : 0);
    if (reader != nullptr)
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

juce::File demoInput (const NimbTempFolder& tmp, double sampleRate)
{
    const auto in = tmp / "in.wav";
    EXPECT_TRUE (NimbRender::writeWav (in, NimbRender::demoPhrase (sampleRate), sampleRate).wasOk());
    return in;
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Zero-length buffers compare unequal, so a failed read can never pass as a match. Only
    // channels 0 and 1 are compared, sample for sample with exact equality.
    if (a.getNumSamples() != b.getNumSamples() || a.getNumSamples() == 0)
        return false;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
} // namespace

TEST (NimbRender, PresetListFollowsTheMenu)
{
    const auto lines = juce::StringArray::fromLines (NimbRender::presetList().trimEnd());
    ASSERT_EQ (lines.size(), 36);
    EXPECT_EQ (lines[0], "Piano");
    EXPECT_TRUE (lines[1].startsWith ("   3  Moonlit Keys"));
    EXPECT_EQ (lines[32], "Original Classics");
    EXPECT_TRUE (lines[35].startsWith ("   2  Abyss"));
    // A name lookup ignores case but needs the whole name, so "Moonlit" alone fails. A number is
    // taken as the preset index: 29 is found and 30 gives -1.
    EXPECT_EQ (NimbRender::findFactoryPreset ("moonlit keys"), 3);
    EXPECT_EQ (NimbRender::findFactoryPreset ("29"), 29);
    EXPECT_EQ (NimbRender::findFactoryPreset ("30"), -1);
    EXPECT_EQ (NimbRender::findFactoryPreset ("Moonlit"), -1);
}

TEST (NimbRender, PresetNumberNameFileAndStateGiveTheSameSound)
{
    NimbTempFolder tmp;
    NimbProcessor source;
    // One processor on factory preset 16 supplies every source: a preset file, a binary state and
    // that state as plain XML text.
    source.preset (16);
    const auto presetFile = tmp / "orbit.nimbpreset";
    ASSERT_TRUE (source.savePreset (presetFile).wasOk());
    juce::MemoryBlock state;
    source.getStateInformation (state);
    const auto stateFile = tmp / "project.state";
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
    const auto stateText = tmp / "project.xml"; // the same document as plain text
    ASSERT_TRUE (stateText.replaceWithText (
        juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize())->toString()));

    const juce::StringArray sounds[] = { { "--preset", "16" }, { "--preset", "Slow Orbit" },
                                         { "--preset-file", presetFile.getFullPathName() },
                                         { "--state", stateFile.getFullPathName() },
                                         { "--state", stateText.getFullPathName() } };
    juce::AudioBuffer<float> first;
    // Each way of naming the same sound must render audio sample-identical to the first run.
    for (int k = 0; k < (int) std::size (sounds); ++k)
    {
        const auto out = tmp.dir.getChildFile ("out" + juce::String (k) + ".wav");
        juce::StringArray args;
        args.addArray ({ juce::String ("--demo"), out.getFullPathName(), juce::String ("--tail"), juce::String ("0.2") });
        args.addArray (sounds[k]);
        ASSERT_TRUE (parseAndRender (args).wasOk()) << args.joinIntoString (" ");
        const auto audio = readAll (out);
        if (k == 0)
            first = audio;
        else
            EXPECT_TRUE (sameAudio (first, audio)) << args.joinIntoString (" ");
    }
    const auto plain = tmp / "plain.wav";
    ASSERT_TRUE (parseAndRender ({ "--demo", plain.getFullPathName(), "--tail", "0.2" }).wasOk());
    // The demo with no preset chosen must differ, so the matches above cannot come from the
    // default sound.
    EXPECT_FALSE (sameAudio (first, readAll (plain)));
}

TEST (NimbRender, SceneExportsTwentySecondsOfTheHeldInput)
{
    // Keeps JUCE's GUI-side initialisation, including the message manager, alive for the test.
    juce::ScopedJuceInitialiser_GUI messages;
    NimbTempFolder tmp;
    const auto in = demoInput (tmp, 44100.0);
    const auto out = tmp / "scene.wav";
    ASSERT_TRUE (parseAndRender ({ "scene", in.getFullPathName(), out.getFullPathName(), "--preset", "Cloud Choir",
                                   "--hold-at", "3" })
                     .wasOk());
    auto reader = open (out);
    ASSERT_NE (reader, nullptr);
    // 960000 samples is 20 seconds at 48000 Hz, although the input was written at 44100 Hz.
    EXPECT_EQ (reader->lengthInSamples, 960000);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    const auto audio = readAll (out);
    // Channel 0 must carry sound over the six seconds starting one second in.
    EXPECT_GT (audio.getRMSLevel (0, 48000, 6 * 48000), 0.005f);
}

TEST (NimbRender, BadSoundOptionsFailClearlyAndWriteNothing)
{
    juce::ScopedJuceInitialiser_GUI messages;
    NimbTempFolder tmp;
    const auto in = demoInput (tmp, 48000.0);
    const auto damaged = tmp / "damaged.nimbpreset";
    // A preset element with no controls. The same text serves as a damaged preset and as a file
    // that is not a state.
    damaged.replaceWithText ("<VeltraNimbPreset version=\"8\"/>");
    const auto notState = tmp / "not.state";
    notState.replaceWithText ("<VeltraNimbPreset version=\"8\"/>");
    const auto entityState = tmp / "entities.state"; // entities that would expand a thousandfold
    entityState.replaceWithText ("<!DOCTYPE NimbState [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                 "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><NimbState userPresetName=\"&c;\"/>");
    const auto out = (tmp / "out.wav").getFullPathName();
    const auto i = in.getFullPathName();

    struct Case { juce::StringArray args; const char* message; };
    // A number past the last preset fails like an unknown name. --hold-at is allowed only with
    // scene and must lie within the input. The document with entity declarations must fail with
    // the same message as any non-state file.
    const Case cases[] = {
        { { i, out, "--preset", "Nowhere" }, "unknown preset" },
        { { i, out, "--preset", "31" }, "unknown preset" },
        { { i, out, "--preset" }, "--preset needs" },
        { { i, out, "--preset", "3", "--preset-file", damaged.getFullPathName() }, "not both" },
        { { i, out, "--preset-file", damaged.getFullPathName() }, "missing or duplicate controls" },
        { { i, out, "--preset-file", (tmp / "none.nimbpreset").getFullPathName() }, "not a supported Veltra Nimb preset" },
        { { i, out, "--state", notState.getFullPathName() }, "not a saved Nimb plug-in state" },
        { { i, out, "--state", entityState.getFullPathName() }, "not a saved Nimb plug-in state" },
        { { i, out, "--state", (tmp / "none.state").getFullPathName() }, "cannot read state file" },
        { { i, out, "--hold-at", "1" }, "scene only" },
        { { "scene", i, out, "--hold-at", "60" }, "beyond the end" },
        { { "scene", i }, "scene needs" },
        { { "scene", i, (tmp / "no-such-folder/out.wav").getFullPathName() }, "does not exist" },
    };
    for (const auto& c : cases)
    {
        const auto result = parseAndRender (c.args);
        ASSERT_TRUE (result.failed()) << c.args.joinIntoString (" ");
        EXPECT_TRUE (result.getErrorMessage().contains (c.message)) << result.getErrorMessage();
        EXPECT_FALSE (juce::File (out).exists()) << c.args.joinIntoString (" ");
    }
}
