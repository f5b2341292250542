/*
 * Checks NimbPresetFile's reading, writing and migration using documents built from
 * NimbProcessor's factory preset values. param finds a PARAM element by id so a test can damage
 * one control, and readDocument sends an edited tree back through the text reader. olderDocument
 * strips the controls that later versions added, to imitate files from versions 1 to 8. The tests
 * pin one error message per kind of damage, the size cap, migrated defaults, keeping the old file
 * when a write fails, and refusing deep nesting.
 */
#include "plugin/NimbParameters.h"
#include "plugin/NimbProcessor.h"
#include "state/NimbPresetFile.h"
#include "helpers/NimbTempFolder.h"
#include <gtest/gtest.h>
#include <functional>
#include <map>

namespace
{
// Returns the first PARAM whose id matches, or nullptr if there is none.
juce::XmlElement* param (juce::XmlElement& root, const juce::String& id)
{
    for (auto* e : root.getChildWithTagNameIterator ("PARAM"))
        if (e->getStringAttribute ("id") == id)
            return e;
    return nullptr;
}

juce::Result readDocument (const juce::XmlElement& root, const NimbProcessor& p, NimbPresetFile::Contents& contents)
{
    // Serialising the tree to text runs the same parse path as a file on disk.
    return NimbPresetFile::readText (root.toString(), p, contents);
}

/** A preset file as an older version wrote it: only the parameters that existed then. */
std::unique_ptr<juce::XmlElement> olderDocument (const NimbProcessor& p, int version)
{
    const juce::StringArray addedIn3 { "tremoloEnabled", "tremoloWave", "reverseOn", "reverseSync", "reverseDivision", "reverseTime", "reverseMix" };
    const juce::StringArray addedIn4 { "shimmer", "shimmerInterval", "shimmerFeedback", "shimmerDamping", "drift", "driftRate", "driftRandom", "driftStereo", "reverseDirection" };
    auto doc = NimbPresetFile::createDocument (p.presetValues (0), nullptr);
    doc->setAttribute ("version", version);
    auto drop = [&] (const juce::String& id) { doc->removeChildElement (param (*doc, id), true); };
    // The checks fall through, so a lower version loses every group dropped for each version above
    // it; version 1 loses all of them.
    if (version <= 6)
        for (const auto& id : nimbRefinedIDs)
            drop (id);
    if (version <= 5)
        for (auto* id : { "filterOn", "filterSync", "filterDivision", "filterType", "filterCutoff", "filterResonance", "filterDepth",
                          "filterRate", "echoOn", "echoSync", "echoDivision", "echoTime", "echoFeedback", "echoDamping",
                          "echoMix", "echoPingPong", "panOn", "panSync", "panDivision", "panRate", "panDepth", "panShape" })
            drop (id);
    if (version <= 4)
        for (const auto& id : addedIn4)
            drop (id);
    if (version <= 3)
        for (const auto& id : addedIn3)
            drop (id);
    if (version <= 2)
        drop ("stutterPitchLock");
    if (version <= 1)
        for (auto* id : { "grainLength", "grainSpread", "grainDensity" })
            drop (id);
    return doc;
}
} // namespace

TEST (NimbPresetFile, EachDamageGivesItsMessage)
{
    NimbProcessor p;
    const juce::String unsupported ("This is not a supported Veltra Nimb preset.");
    const juce::String count ("The preset has missing or duplicate controls.");
    const juce::String invalid ("The preset contains an invalid value.");
    const juce::String control ("The preset contains a missing or out-of-range control.");
    const juce::String damaged ("The frozen audio in this preset is damaged.");
    auto setValue = [] (const char* id, const char* text)
    { return [=] (juce::XmlElement& d) { param (d, id)->setAttribute ("value", text); }; };

    struct Case { const char* name; std::function<void (juce::XmlElement&)> damage; juce::String message; };
    const Case cases[] = {
        { "wrong root", [] (juce::XmlElement& d) { d.setTagName ("NimbState"); }, unsupported },
        { "no version", [] (juce::XmlElement& d) { d.removeAttribute ("version"); }, unsupported },
        { "version 9", [] (juce::XmlElement& d) { d.setAttribute ("version", 9); }, unsupported },
        { "one missing", [] (juce::XmlElement& d) { d.removeChildElement (param (d, "space"), true); }, count },
        { "one doubled", [] (juce::XmlElement& d) { d.addChildElement (new juce::XmlElement (*param (d, "space"))); }, count },
        { "missing, stranger in its place", [] (juce::XmlElement& d)
          { d.removeChildElement (param (d, "space"), true); d.createNewChildElement ("Note"); }, control },
        { "doubled in place of another", [] (juce::XmlElement& d)
          { param (d, "tone")->setAttribute ("id", "space"); }, control },
        { "trailing characters", setValue ("mix", "0.5x"), invalid },
        { "empty value", setValue ("mix", ""), invalid },
        { "no value attribute", [] (juce::XmlElement& d) { param (d, "mix")->removeAttribute ("value"); }, invalid },
        { "nan", setValue ("mix", "nan"), invalid },
        { "infinity", setValue ("output", "-inf"), invalid },
        { "overflow", setValue ("output", "1e999"), invalid },
        { "trailing space", setValue ("mix", "0.5 "), invalid },
        { "output below its range", setValue ("output", "-30"), control },
        { "mix above its range", setValue ("mix", "1.0001"), control },
        { "damaged frozen audio", [] (juce::XmlElement& d)
          { d.createNewChildElement ("FrozenAudio")->addTextElement ("not a clip"); }, damaged },
        { "exponent", setValue ("mix", "1e-1"), {} },
        { "leading space", setValue ("mix", " 0.5"), {} },
    };
    for (const auto& c : cases)
    {
        auto doc = NimbPresetFile::createDocument (p.presetValues (5), nullptr);
        c.damage (*doc);
        NimbPresetFile::Contents contents;
        // A sentinel entry shows that a failed read leaves the output contents untouched.
        contents.values = { { "untouched", 1.0f } };
        const auto result = readDocument (*doc, p, contents);
        if (c.message.isEmpty())
        {
            EXPECT_TRUE (result.wasOk()) << c.name << ": " << result.getErrorMessage();
            continue;
        }
        EXPECT_EQ (result.getErrorMessage(), c.message) << c.name;
        EXPECT_EQ (contents.values.size(), 1u) << c.name;
    }

    NimbPresetFile::Contents contents;
    // Plain words, empty text and a truncated document all give the unsupported message.
    EXPECT_EQ (NimbPresetFile::readText ("just some words", p, contents).getErrorMessage(), unsupported);
    EXPECT_EQ (NimbPresetFile::readText ("", p, contents).getErrorMessage(), unsupported);
    EXPECT_EQ (NimbPresetFile::readText ("<VeltraNimbPreset version=\"8\"><PARAM id=\"mix\" value=\"0.5\"/>", p, contents)
                   .getErrorMessage(), unsupported); // cut off mid-way
}

TEST (NimbPresetFile, FilesAboveTwentyMegabytesAreRefusedBeforeParsing)
{
    NimbProcessor p;
    NimbTempFolder tmp;
    const auto big = tmp / "big.nimbpreset";
    {
        juce::FileOutputStream out (big);
        // Twenty zeroed 1 MiB chunks plus one byte, which the assertion below pins at maximumBytes
        // + 1.
        const juce::MemoryBlock chunk (1 << 20, true);
        for (int i = 0; i < 20; ++i)
            out.write (chunk.getData(), chunk.getSize());
        out.writeByte (0);
    }
    ASSERT_EQ (big.getSize(), NimbPresetFile::maximumBytes + 1);
    NimbPresetFile::Contents contents;
    EXPECT_EQ (NimbPresetFile::read (big, p, contents).getErrorMessage(), "This preset file is too large.");
    // A missing file reports the unsupported message, not a separate read error.
    EXPECT_EQ (NimbPresetFile::read (tmp / "missing.nimbpreset", p, contents).getErrorMessage(),
               "This is not a supported Veltra Nimb preset.");
}

TEST (NimbPresetFile, OlderVersionsMigrateToTheSoundTheyHad)
{
    NimbProcessor p;
    for (int version = 1; version <= 8; ++version)
    {
        NimbPresetFile::Contents contents;
        const auto result = readDocument (*olderDocument (p, version), p, contents);
        ASSERT_TRUE (result.wasOk()) << "version " << version << ": " << result.getErrorMessage();
        ASSERT_EQ (contents.values.size(), p.presetValues (0).size());
        std::map<juce::String, float> values (contents.values.begin(), contents.values.end());
        // Migrated values: tremolo off up to version 3, echoTime 375 up to 5, refined off with the
        // default tail up to 6. Preset 0's transform survives at every version.
        if (version <= 3)
            EXPECT_EQ (values["tremoloEnabled"], 0.0f) << version;
        if (version <= 6)
        {
            EXPECT_EQ (values["refined"], 0.0f) << version;
            EXPECT_FLOAT_EQ (values["spaceTail"], 5.5f) << version; // its default
        }
        if (version <= 5)
            EXPECT_FLOAT_EQ (values["echoTime"], 375.0f) << version;
        EXPECT_FLOAT_EQ (values["transform"], 0.68f) << version;
    }
}

TEST (NimbPresetFile, WriteReadsBackAndAFailedWriteKeepsTheOldFile)
{
    NimbProcessor p;
    NimbTempFolder tmp;
    const auto file = tmp / "Moonlit.nimbpreset";
    // Passing nullptr for the frozen clip must leave no FrozenAudio element in the text.
    ASSERT_TRUE (NimbPresetFile::write (file, p.presetValues (3), nullptr).wasOk());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("version=\"8\""));
    EXPECT_FALSE (text.contains ("FrozenAudio"));

    NimbPresetFile::Contents contents;
    ASSERT_TRUE (NimbPresetFile::read (file, p, contents).wasOk());
    // Read-back values must equal what was written, in the same order.
    EXPECT_EQ (contents.values, p.presetValues (3));
    EXPECT_EQ (contents.frozen, nullptr);

    // A name so long that no temporary file fits beside it: the write fails
    // and the existing file keeps its content.
    const auto longName = tmp / (juce::String::repeatedString ("n", 240) + ".nimbpreset");
    {
        juce::FileOutputStream old (longName);
        ASSERT_TRUE (old.openedOk());
        old << "my old preset";
    }
    EXPECT_EQ (NimbPresetFile::write (longName, p.presetValues (4), nullptr).getErrorMessage(),
               "Could not save preset. Choose a writable folder.");
    EXPECT_EQ (longName.loadFileAsString(), "my old preset");
    // A missing parent folder makes the write fail.
    EXPECT_TRUE (NimbPresetFile::write ((tmp / "no-folder").getChildFile ("x.nimbpreset"), p.presetValues (4), nullptr).failed());
}

TEST (NimbPresetFile, DeeplyNestedDocumentIsRefusedWithoutExhaustingTheStack)
{
    NimbProcessor p;
    // Two million nested elements must be refused with the unsupported message rather than parsed.
    juce::String text ("<VeltraNimbPreset version=\"8\">");
    text << juce::String::repeatedString ("<a>", 2000000) << juce::String::repeatedString ("</a>", 2000000)
         << "</VeltraNimbPreset>";
    NimbPresetFile::Contents contents;
    EXPECT_EQ (NimbPresetFile::readText (text, p, contents).getErrorMessage(), "This is not a supported Veltra Nimb preset.");
}
