/*
 * Tests the text form of a captured clip. encode and decode must round-trip samples and onsets bit
 * for bit and must read texts from an independent encoder and texts wrapped in whitespace. They
 * must return null for malformed, out-of-range or oversized input. Two tests go through
 * NimbProcessor: saved state with rewrapped clip text, and a restored clip without onsets, must
 * both come back held. makeClip builds repeatable random clips, fixture reads stored texts, and
 * sameBits compares float vectors by their bytes.
 */
#include "engine/NimbClip.h"
#include "helpers/NimbTestHost.h"
#include "plugin/NimbProcessor.h"
#include <gtest/gtest.h>
#include <cstring>

namespace
{
NimbClip makeClip (double rate, int length, bool withOnsets)
{
    NimbClip clip;
    clip.sampleRate = rate;
    clip.length = length;
    // A fixed seed makes each call produce the same samples, from -4 up to just under 4, and the
    // same onsets, from 0 up to just under 1.
    juce::Random random (7);
    for (auto& channel : clip.channels)
        for (int i = 0; i < length; ++i)
            channel.push_back (random.nextFloat() * 8.0f - 4.0f);
    if (withOnsets)
        for (int i = 0; i < length; ++i)
            clip.onsets.push_back (random.nextFloat());
    return clip;
}

juce::String fixture (const char* name)
{
    return juce::File (NIMB_FIXTURES_DIR).getChildFile ("clips").getChildFile (name).loadFileAsString();
}

// Compares raw bytes instead of using ==, so -0.0 against 0.0 counts as a difference; that catches
// any sign lost in transit.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

TEST (NimbClip, EncodeDecodeIsBitExactWithOnsets)
{
    auto clip = makeClip (44100.0, 5000, true);
    // Negative zero and the top value 4.0 are set on purpose, to show the decoder keeps the sign
    // of zero and accepts 4.0.
    clip.channels[0][17] = -0.0f;
    clip.channels[1][3] = 4.0f;
    const auto decoded = NimbClip::decode (clip.encode());
    ASSERT_NE (decoded, nullptr);
    EXPECT_EQ (decoded->sampleRate, 44100.0);
    EXPECT_EQ (decoded->length, 5000);
    EXPECT_TRUE (sameBits (decoded->channels[0], clip.channels[0]));
    EXPECT_TRUE (sameBits (decoded->channels[1], clip.channels[1]));
    EXPECT_TRUE (sameBits (decoded->onsets, clip.onsets));
}

TEST (NimbClip, ClipWithoutOnsetsDecodesWithRebuiltOnsets)
{
    const auto clip = makeClip (48000.0, 3000, false);
    const auto decoded = NimbClip::decode (clip.encode());
    ASSERT_NE (decoded, nullptr);
    EXPECT_TRUE (sameBits (decoded->channels[0], clip.channels[0]));
    // Onsets missing from the text must be rebuilt by the same buildOnsets the clip itself uses,
    // so the two sets must match bit for bit.
    auto rebuilt = clip;
    rebuilt.buildOnsets();
    EXPECT_EQ (decoded->onsets.size(), 3000u);
    EXPECT_TRUE (sameBits (decoded->onsets, rebuilt.onsets));
}

TEST (NimbClip, ReadsTextsWrittenByAnIndependentEncoder)
{
    const auto v1 = NimbClip::decode (fixture ("valid_v1.txt"));
    const auto v2 = NimbClip::decode (fixture ("valid_v2.txt"));
    ASSERT_NE (v1, nullptr);
    ASSERT_NE (v2, nullptr);
    EXPECT_EQ (v1->length, 64);
    // The fixture samples follow 0.25 * sin, so sample 1 of channel 0 is 0.25 * sin(0.3).
    EXPECT_FLOAT_EQ (v1->channels[0][1], 0.25f * std::sin (0.3f));
    EXPECT_EQ (v1->onsets.size(), 64u);
    EXPECT_FLOAT_EQ (v2->onsets[63], 1.0f);
}

TEST (NimbClip, HostileTextsDecodeToNull)
{
    for (const char* name : { "truncated.txt", "wrong_version.txt", "nan_sample.txt", "sample_too_loud.txt",
                              "onset_out_of_range.txt", "rate_too_low.txt", "rate_too_high.txt", "rate_nan.txt",
                              "length_zero.txt", "length_over_capacity.txt", "huge_declared_payload.txt",
                              "negative_declared_payload.txt", "not_zlib.txt", "empty_stream.txt", "invalid_utf8_tail.txt",
                              "invalid_utf8_only.txt" })
    {
        const auto text = fixture (name);
        // An empty fixture would mean the file failed to load, not that it was decoded and
        // rejected.
        ASSERT_TRUE (text.isNotEmpty()) << name;
        EXPECT_EQ (NimbClip::decode (text), nullptr) << name;
    }
    // Short texts that lack the dot, lack the payload after it, have a non-numeric count, or
    // declare a count too large for an int.
    for (const char* text : { "", ".", "abc", "12", "5.", "x.AAAA", "99999999999.AAAA" })
        EXPECT_EQ (NimbClip::decode (text), nullptr) << text;
}

TEST (NimbClip, WhitespaceThatJuceSkipsIsAcceptedAnythingElseIsNot)
{
    const auto clip = makeClip (44100.0, 3000, true);
    const auto text = clip.encode();
    // Splits the encoded text into chunks of the given width. The result starts with a line end,
    // and each chunk gets the indent before it and a line end after it.
    const auto wrapped = [&text] (int width, const char* lineEnd, const char* indent)
    {
        juce::String out (lineEnd);
        for (int start = 0; start < text.length(); start += width)
            out << indent << text.substring (start, start + width) << lineEnd;
        return out;
    };

    struct Case
    {
        const char* name;
        juce::String text;
    };
    const Case accepted[] = {
        { "76-column lines", wrapped (76, "\n", "") },
        { "64-column CRLF lines", wrapped (64, "\r\n", "") },
        { "indented XML text", wrapped (72, "\n", "    ") },
        { "tabs, form and line feeds", wrapped (5, "\v\f", "\t ") },
        { "a break inside the byte count", text.substring (0, 2) + "\n" + text.substring (2) },
    };
    for (const auto& c : accepted)
    {
        const auto decoded = NimbClip::decode (c.text);
        ASSERT_NE (decoded, nullptr) << c.name;
        EXPECT_TRUE (sameBits (decoded->channels[0], clip.channels[0])) << c.name;
        EXPECT_TRUE (sameBits (decoded->channels[1], clip.channels[1])) << c.name;
        EXPECT_TRUE (sameBits (decoded->onsets, clip.onsets)) << c.name;
    }

    // Each of these text changes must make decoding fail: a stray character, a non-ASCII or
    // control character among the data, or data cut short.
    const Case refused[] = {
        { "only whitespace", " \n\t\r\n" },
        { "a stray character among the lines", wrapped (76, "\n", "") + "-" },
        { "a non-breaking space", text.substring (0, 40) + juce::String::charToString (0xa0) + text.substring (40) },
        { "an escape character", text.substring (0, 40) + "\x1b" + text.substring (40) },
        { "a payload cut short under the wrapping", wrapped (76, "\n", "").dropLastCharacters (200) },
    };
    for (const auto& c : refused)
        EXPECT_EQ (NimbClip::decode (c.text), nullptr) << c.name;
}

TEST (NimbClip, StateWithWrappedClipTextKeepsTheHeldAudio)
{
    NimbProcessor source;
    nimbHoldTone (source, 48000.0, 100);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    auto* frozen = xml->getChildByName ("FrozenAudio");
    ASSERT_NE (frozen, nullptr);
    const auto text = frozen->getAllSubText();
    // Rewraps the saved FrozenAudio text as indented 76-column lines, as a hand-edited or
    // reformatted XML file might hold it.
    juce::String wrapped ("\n");
    for (int start = 0; start < text.length(); start += 76)
        wrapped << "      " << text.substring (start, start + 76) << "\n";
    frozen->deleteAllTextElements();
    frozen->addTextElement (wrapped);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);

    NimbProcessor restored;
    restored.prepareToPlay (48000.0, 512);
    restored.setStateInformation (edited.getData(), (int) edited.getSize());
    juce::AudioBuffer<float> b (2, 512);
    b.clear();
    juce::MidiBuffer midi;
    // The held clip is read only after the restored processor has processed one block.
    restored.processBlock (b, midi);

    const auto held = restored.frozenClip();
    const auto original = source.frozenClip();
    ASSERT_NE (held, nullptr);
    ASSERT_NE (original, nullptr);
    EXPECT_TRUE (sameBits (held->channels[0], original->channels[0]));
}

TEST (NimbClip, LengthMayFillTheCaptureButNoMore)
{
    // At 8000 Hz, a length of 32001 samples is accepted and 32002 is refused; the two extreme
    // sample rates with short clips both decode.
    EXPECT_NE (NimbClip::decode (makeClip (8000.0, 32001, false).encode()), nullptr);
    EXPECT_EQ (NimbClip::decode (makeClip (8000.0, 32002, false).encode()), nullptr);
    EXPECT_NE (NimbClip::decode (makeClip (8000.0, 100, true).encode()), nullptr);
    EXPECT_NE (NimbClip::decode (makeClip (384000.0, 100, true).encode()), nullptr);
}

TEST (NimbClip, TwentyMillionCharactersAreAttemptedOneMoreIsRefused)
{
    // JUCE's base-64 reader ignores characters beyond the declared size, so
    // padding a valid text shows whether the decoder still tried it.
    const auto valid = makeClip (48000.0, 64, true).encode();
    // Pads the valid text with "A" to exactly 20,000,000 characters; the reader ignores the
    // padding, so a non-null result shows the text was attempted.
    const auto padded = valid + juce::String::repeatedString ("A", 20000000 - valid.length());
    ASSERT_EQ (padded.length(), 20000000);
    EXPECT_NE (NimbClip::decode (padded), nullptr);
    EXPECT_EQ (NimbClip::decode (padded + "A"), nullptr);
}

TEST (NimbClip, OnsetsStartAsIfTheLoopCameRoundFromItsEnd)
{
    // A steady level throughout: the loop point is no attack.
    NimbClip steady;
    steady.length = 48000;
    steady.channels[0].assign (48000, 0.5f);
    steady.channels[1].assign (48000, -0.5f);
    steady.buildOnsets();
    EXPECT_LT (*std::max_element (steady.onsets.begin(), steady.onsets.end()), 0.05f);

    // Silence at the end, a strike at the start: the loop point is an attack.
    NimbClip strike = steady;
    // Silence everywhere after sample 4800: wrapping from that silence into the 0.5 level at the
    // start must register as an attack within the first 4800 samples.
    std::fill (strike.channels[0].begin() + 4800, strike.channels[0].end(), 0.0f);
    std::fill (strike.channels[1].begin() + 4800, strike.channels[1].end(), 0.0f);
    strike.buildOnsets();
    EXPECT_GT (*std::max_element (strike.onsets.begin(), strike.onsets.begin() + 4800), 0.5f);
}

TEST (NimbClip, RestoredClipWithoutOnsetsIsHeldWithTheirEnvelope)
{
    NimbProcessor p;
    p.prepareToPlay (48000.0, 512);
    nimbSetParameter (p, "freeze", 1.0f);

    auto clip = std::make_shared<NimbClip>();
    clip->length = 24000;
    clip->channels[0].assign (24000, 0.0f);
    clip->channels[1].assign (24000, 0.0f);
    // One loud burst from sample 12000 to 14000 in a clip with no onsets. After one block the held
    // clip must carry a full onset envelope that peaks inside the burst.
    std::fill_n (clip->channels[0].begin() + 12000, 2000, 0.8f);
    p.restoreFrozen (clip);

    juce::AudioBuffer<float> b (2, 512);
    b.clear();
    juce::MidiBuffer midi;
    p.processBlock (b, midi);

    const auto held = p.frozenClip();
    ASSERT_NE (held, nullptr);
    ASSERT_EQ (held->onsets.size(), 24000u);
    EXPECT_GT (*std::max_element (held->onsets.begin() + 12000, held->onsets.begin() + 14000), 0.5f);
}
