#include "NimbRender.h"
#include <gtest/gtest.h>

namespace
{
struct TempFolder
{
    juce::File dir = juce::File::createTempFile ("nimb-render-test");
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
    juce::File operator/ (const char* name) const { return dir.getChildFile (name); }
};

juce::Result parseAndRender (const juce::StringArray& args)
{
    NimbRender::Options options;
    if (auto r = NimbRender::parse (args, options); r.failed())
        return r;
    return NimbRender::render (options);
}

std::unique_ptr<juce::AudioFormatReader> open (const juce::File& f)
{
    juce::AudioFormatManager m;
    m.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (m.createReaderFor (f));
}
} // namespace

TEST (NimbRender, DemoRendersA24BitFileWithTheTail)
{
    TempFolder tmp;
    const auto out = tmp / "demo.wav";
    ASSERT_TRUE (parseAndRender ({ "--demo", out.getFullPathName(), "--tail", "1", "--set", "output=-6" }).wasOk());
    auto reader = open (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) (6.5 * 48000));

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    const float level = audio.getRMSLevel (0, 0, audio.getNumSamples());
    EXPECT_GT (level, 0.005f);
    EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 1.0f);
}

TEST (NimbRender, FileRoundTripKeepsRateAndLength)
{
    TempFolder tmp;
    const auto in = tmp / "in.wav";
    const auto phrase = NimbRender::demoPhrase (44100.0);
    ASSERT_TRUE (NimbRender::writeWav (in, phrase, 44100.0).wasOk());
    const auto out = tmp / "out.wav";
    ASSERT_TRUE (parseAndRender ({ in.getFullPathName(), out.getFullPathName(), "--tail", "0.5", "--block", "333" }).wasOk());
    auto reader = open (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, phrase.getNumSamples() + 22050);
}

TEST (NimbRender, BadInputFailsClearlyAndWritesNothing)
{
    TempFolder tmp;
    const auto good = tmp / "good.wav";
    ASSERT_TRUE (NimbRender::writeWav (good, NimbRender::demoPhrase (48000.0), 48000.0).wasOk());
    const auto text = tmp / "text.wav";
    text.replaceWithText ("this is not audio");
    const auto out = (tmp / "out.wav").getFullPathName();
    const auto g = good.getFullPathName();

    struct Case { juce::StringArray args; const char* message; };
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
        EXPECT_FALSE (juce::File (out).exists()) << c.args.joinIntoString (" ");
    }
}

TEST (NimbRender, FailedRenderLeavesAnExistingOutputAlone)
{
    TempFolder tmp;
    const auto out = tmp / "keep.wav";
    out.replaceWithText ("previous render");
    EXPECT_TRUE (parseAndRender ({ (tmp / "missing.wav").getFullPathName(), out.getFullPathName() }).failed());
    EXPECT_EQ (out.loadFileAsString(), "previous render");
}

TEST (NimbRender, ParameterListNamesAll101)
{
    const auto lines = juce::StringArray::fromLines (NimbRender::parameterList().trimEnd());
    ASSERT_EQ (lines.size(), 101);
    EXPECT_TRUE (lines[0].startsWith ("transform"));
    EXPECT_TRUE (lines[100].startsWith ("followSensitivity"));
}
