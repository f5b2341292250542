/*
 * Checks NimbProcessor's saved project state from outside. A document saved by one instance
 * restores every setting in a new one. Out-of-range or non-finite numbers are clamped or
 * defaulted, lists are capped and deduplicated, and older documents are completed with fixed
 * values. Damaged, foreign or hostile blobs leave the state unchanged, or at least within range.
 * The anonymous helpers move state between a processor, raw blobs and XML, while stateBlob and
 * craftedBlob build blobs directly so tests can hand over text that juce::parseXML would refuse or
 * reshape.
 */
#include "helpers/NimbTestHost.h"
#include "helpers/NimbTestSignals.h"
#include "plugin/NimbProcessor.h"
#include <gtest/gtest.h>

// The host project state: what it carries, how it is clamped and migrated,
// and that damaged blobs change nothing.

namespace
{
// Wraps a tree the way the host format does, so a test can edit a saved document and feed it back.
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

juce::MemoryBlock saved (NimbProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

// Decodes the processor's saved blob back into a tree so tests can inspect or edit single
// elements; callers dereference the result directly.
std::unique_ptr<juce::XmlElement> savedXml (NimbProcessor& p)
{
    const auto blob = saved (p);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

void restore (NimbProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// ASSERT_NE in a void helper returns only from this helper, so when the text does not parse, the
// calling test goes on without any restore.
void restoreXml (NimbProcessor& p, const juce::String& text)
{
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr) << text;
    restore (p, blobOf (*xml));
}

/** The blob copyXmlToBinary would make of this text, without parsing it. */
juce::MemoryBlock stateBlob (const juce::String& text)
{
    // The length below comes from sizeInBytes, which counts the terminating zero, so the zero byte
    // is appended along with the text.
    const auto utf8 = text.toUTF8();
    const auto length = (juce::uint32) utf8.sizeInBytes();
    juce::MemoryBlock blob;
    blob.append ("VC2!", 4);
    // The length field is appended as the in-memory bytes of a uint32.
    blob.append (&length, 4);
    blob.append (utf8.getAddress(), length);
    return blob;
}

/** Reads a crafted input: '0' wraps the rest as state XML, '1' passes it raw. */
juce::MemoryBlock craftedBlob (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    juce::MemoryBlock blob;
    if (bytes.getSize() == 0)
        return blob;
    const auto* data = static_cast<const char*> (bytes.getData());
    // Only the low bit of the first byte is tested, so any even first byte takes the XML route and
    // any odd one the raw route; a one-byte file gives a wrapped empty document or an empty blob.
    if ((data[0] & 1) == 0)
        blob = stateBlob (juce::String::fromUTF8 (data + 1, (int) bytes.getSize() - 1));
    else
        blob.append (data + 1, bytes.getSize() - 1);
    return blob;
}

// Each block is 512 samples of a 330 Hz sine at 0.3; the start offset of block * 512 keeps the
// wave continuous, so 30 blocks at 48 kHz are 15360 unbroken samples.
void process (NimbProcessor& p, int blocks, double rate = 48000.0)
{
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        juce::AudioBuffer<float> b (2, 512);
        NimbTestSignals::sine (b, 330.0, rate, 0.3f, block * 512);
        p.processBlock (b, midi);
    }
}
} // namespace

TEST (NimbStateFormat, EverythingComesBackInAFreshInstance)
{
    // Creates the message manager so this thread counts as the message thread before any processor
    // exists.
    juce::MessageManager::getInstance();
    NimbProcessor a;
    nimbSetParameter (a, "space", 0.3f);
    // Side 1 starts empty, so selecting it copies slot A with space 0.3; the change to 0.8 then
    // lands on B only.
    a.selectComparison (1);
    nimbSetParameter (a, "space", 0.8f);
    a.presets().setIdentity ({ a.currentValues(), "Lake", "/presets/Lake.nimbpreset", -1 });
    a.presets().setRecentFiles ({ "/presets/Lake.nimbpreset", "/presets/Fog.nimbpreset" });
    a.presets().setFavourites ({ "factory:3", "user:/presets/Lake.nimbpreset" });
    a.setMixLocked (true);
    a.interfaceScale().store (1.25f);
    a.audition().wetSolo.store (true);
    a.audition().learned[0].store (-3.5f);
    a.audition().learned[1].store (2.25f);
    const auto first = saved (a);
    EXPECT_EQ (first, saved (a)); // saving twice gives the same document

    NimbProcessor b;
    restore (b, first);
    EXPECT_NEAR (b.parameterValue ("space"), 0.8f, 1e-6f);
    EXPECT_EQ (b.presets().identity().name, "Lake");
    EXPECT_EQ (b.presets().identity().path, "/presets/Lake.nimbpreset");
    EXPECT_EQ (b.presets().identity().reference, a.presets().identity().reference);
    EXPECT_EQ (b.recentPresetFiles(), a.recentPresetFiles());
    EXPECT_EQ (b.favouriteKeys(), a.favouriteKeys());
    EXPECT_TRUE (b.mixLocked());
    EXPECT_EQ (b.comparisonSide(), 1);
    EXPECT_EQ (b.interfaceScale().load(), 1.25f);
    EXPECT_TRUE (b.audition().wetSolo.load());
    EXPECT_EQ (b.audition().learned[0].load(), -3.5f);
    EXPECT_EQ (b.audition().learned[1].load(), 2.25f);
    // Restoring is not an undoable edit: the new instance starts with an empty history.
    EXPECT_FALSE (b.canUndo());
    // A byte-identical re-save shows nothing was lost, dropped or reordered on the way through.
    EXPECT_EQ (saved (b), first);

    // Unlocking Mix first lets the switch apply slot A in full.
    b.setMixLocked (false);
    b.selectComparison (0); // slot A came back too
    EXPECT_NEAR (b.parameterValue ("space"), 0.3f, 1e-6f);
}

TEST (NimbStateFormat, NumbersAreClampedAndDefaulted)
{
    // Each case gives the root attributes and the values expected after restore: tempo held to
    // 20..400 (default 120), UI scale to 0.85..1.5 (default 1.0), both match levels to -12..12
    // (default 0), and the selected preset to at most 29, with -1 for negatives or absence.
    struct Case { const char* attributes; double tempo; float scale, matchA, matchB; int preset; };
    // Non-finite text counts as missing, so nan and inf fall back to the defaults rather than a
    // bound; 1e39, just above the float maximum, still clamps to 12.
    const Case cases[] = {
        { "", 120.0, 1.0f, 0.0f, 0.0f, -1 },
        { "hostTempo=\"999\" uiScale=\"3\" matchB=\"-40\" selectedPreset=\"57\"", 400.0, 1.5f, 0.0f, -12.0f, 29 },
        { "hostTempo=\"5\" uiScale=\"0.1\" matchA=\"40\" selectedPreset=\"-5\"", 20.0, 0.85f, 12.0f, 0.0f, -1 },
        { "hostTempo=\"nan\" uiScale=\"inf\" matchA=\"nan\" selectedPreset=\"7\"", 120.0, 1.0f, 0.0f, 0.0f, 7 },
        // Beyond what a float holds: clamped, not converted first.
        { "hostTempo=\"1e300\" uiScale=\"1e300\" matchA=\"1e300\" matchB=\"-1e300\"", 400.0, 1.5f, 12.0f, -12.0f, -1 },
        { "uiScale=\"-1e300\" matchA=\"-1e39\" matchB=\"1e39\"", 120.0, 0.85f, -12.0f, 12.0f, -1 },
    };
    for (const auto& c : cases)
    {
        NimbProcessor p;
        // Storing 1.25 first shows that a missing uiScale resets to 1.0 rather than keeping the
        // live value.
        p.interfaceScale().store (1.25f);
        restoreXml (p, juce::String ("<NimbState ") + c.attributes + "/>");
        EXPECT_EQ (p.hostTempo().load(), c.tempo) << c.attributes;
        EXPECT_EQ (p.interfaceScale().load(), c.scale) << c.attributes;
        EXPECT_EQ (p.audition().learned[0].load(), c.matchA) << c.attributes;
        EXPECT_EQ (p.audition().learned[1].load(), c.matchB) << c.attributes;
        EXPECT_EQ (p.selectedPreset(), c.preset) << c.attributes;
    }
}

// A damaged document may name a parameter twice, or in an element of
// another type; only the first PARAM counts, so no unchecked value arrives,
// and nothing stray is carried into the next save.
TEST (NimbStateFormat, OnlyTheFirstEntryOfAParameterCounts)
{
    NimbProcessor p;
    // space is named first with 0.3 and later with 0.8. mix comes first in an Other element, which
    // is ignored, then in a PARAM with 0.4, then with nan. So the expected values are 0.3 and 0.4.
    restoreXml (p, "<NimbState><PARAM id=\"space\" value=\"0.3\"/><Other id=\"mix\" value=\"0.9\"/>"
                   "<PARAM id=\"mix\" value=\"0.4\"/><PARAM id=\"space\" value=\"0.8\"/>"
                   "<PARAM id=\"mix\" value=\"nan\"/></NimbState>");
    EXPECT_FLOAT_EQ (p.parameterValue ("space"), 0.3f);
    EXPECT_FLOAT_EQ (p.parameterValue ("mix"), 0.4f);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    int spaceEntries = 0;
    // Counts every child carrying id space, whatever its element name.
    for (auto* child : xml->getChildIterator())
        spaceEntries += child->getStringAttribute ("id") == "space";
    EXPECT_EQ (spaceEntries, 1); // and the saved document names it once again
    EXPECT_EQ (xml->getChildByName ("Other"), nullptr); // stray elements are not saved again
}

TEST (NimbStateFormat, OlderStatesKeepTheirSound)
{
    NimbProcessor p;
    // Setting grainLength beforehand proves that a parameter missing from the document is reset,
    // not left at its live value.
    nimbSetParameter (p, "grainLength", 0.5f);
    restoreXml (p, "<NimbState><PARAM id=\"space\" value=\"0.2\"/></NimbState>");
    EXPECT_EQ (p.parameterValue ("refined"), 0.0f);        // Original character
    EXPECT_EQ (p.parameterValue ("tremoloEnabled"), 0.0f); // not in Tremolo mode
    EXPECT_NEAR (p.parameterValue ("space"), 0.2f, 1e-6f);
    EXPECT_EQ (p.parameterValue ("grainLength"), 1.0f);    // any other missing one: its default

    // A value the engine cannot use falls back to the default as well.
    restoreXml (p, "<NimbState><PARAM id=\"space\" value=\"nan\"/></NimbState>");
    EXPECT_NEAR (p.parameterValue ("space"), 0.65f, 1e-6f);
}

TEST (NimbStateFormat, OlderPresetReferenceGainsNewIdsEmptyStaysEmpty)
{
    NimbProcessor p;
    // ghost is no known parameter, so it is dropped. Known ids absent from the reference are added
    // with fixed values: 0 for tremoloEnabled, refined and echoOn, and spaceTail's default
    // converted to plain units.
    restoreXml (p, "<NimbState><PresetReference><PARAM id=\"space\" value=\"0.4\"/>"
                   "<PARAM id=\"ghost\" value=\"1\"/></PresetReference></NimbState>");
    // Returns -999 when the id is absent, a value none of the checked entries holds.
    const auto find = [&p] (const char* id)
    {
        for (const auto& [key, value] : p.presets().identity().reference)
            if (key == id)
                return value;
        return -999.0f;
    };
    EXPECT_EQ (find ("space"), 0.4f);
    EXPECT_EQ (find ("ghost"), -999.0f);
    EXPECT_EQ (find ("grainSpread"), 1.0f);
    EXPECT_EQ (find ("tremoloEnabled"), 0.0f);
    EXPECT_EQ (find ("refined"), 0.0f);
    EXPECT_EQ (find ("spaceTail"), p.parameters().getParameter ("spaceTail")->convertFrom0to1 (
                                       p.parameters().getParameter ("spaceTail")->getDefaultValue()));
    EXPECT_EQ (find ("echoOn"), 0.0f);

    // An empty reference is not filled with defaults; it stays empty.
    restoreXml (p, "<NimbState><PresetReference/></NimbState>");
    EXPECT_TRUE (p.presets().identity().reference.empty());
}

// The reference is bounded like every other list: one entry per parameter,
// the first one winning, however many a damaged state carries.
TEST (NimbStateFormat, PresetReferenceHoldsOneEntryPerParameter)
{
    // 20000 pairs give 40000 PARAM entries: space with 0.25 only the first time, and a distinct
    // unknown ghost id in each pair.
    juce::String entries;
    for (int i = 0; i < 20000; ++i)
        entries << "<PARAM id=\"space\" value=\"" << (i == 0 ? "0.25" : "0.5") << "\"/><PARAM id=\"ghost" << i
                << "\" value=\"1\"/>";
    NimbProcessor p;
    // stateBlob skips juce::parseXML on the test side, so the large document is read only by the
    // processor.
    restore (p, stateBlob ("<NimbState><PresetReference>" + entries + "</PresetReference></NimbState>"));
    // Bounded by the number of live parameters, since unknown ids are dropped and duplicates
    // collapse.
    EXPECT_LE (p.presets().identity().reference.size(), p.currentValues().size());
    int spaceEntries = 0;
    for (const auto& [id, value] : p.presets().identity().reference)
        if (id == "space")
        {
            ++spaceEntries;
            EXPECT_EQ (value, 0.25f);
        }
    EXPECT_EQ (spaceEntries, 1);
}

TEST (NimbStateFormat, ListsAreBoundedAndDistinct)
{
    juce::String files, favourites;
    for (int i = 0; i < 30; ++i)
        files << "<FILE path=\"/p/" << (i % 27) << ".nimbpreset\"/>";
    for (int i = 0; i < 1100; ++i)
        favourites << "<Item key=\"user:/f/" << (i % 1050) << "\"/>";
    NimbProcessor p;
    restoreXml (p, "<NimbState><PresetFiles>" + files + "</PresetFiles><Favourites>" + favourites
                       + "<Item key=\"user:/f/1\"/></Favourites></NimbState>");
    ASSERT_EQ (p.recentPresetFiles().size(), 24);
    EXPECT_EQ (p.recentPresetFiles()[0], "/p/0.nimbpreset");
    EXPECT_EQ (p.recentPresetFiles()[23], "/p/23.nimbpreset");
    const auto keys = p.favouriteKeys();
    ASSERT_EQ (keys.size(), 1000);
    EXPECT_EQ (keys[999], "user:/f/999");

    // Adding a favourite makes the list non-empty, so the empty result below comes from the
    // restore.
    p.toggleFavourite ("factory:1");
    restoreXml (p, "<NimbState/>"); // no Favourites: the project's list is empty
    EXPECT_TRUE (p.favouriteKeys().isEmpty());
}

TEST (NimbStateFormat, FreezeSurvivesSaveAndRestoreAtAnotherRate)
{
    NimbProcessor a;
    // The two instances are prepared at different rates, so the held clip is converted. At 96 kHz
    // the restored clip is twice as long, and its sample 200 matches sample 100 of the 48 kHz
    // original.
    a.prepareToPlay (48000.0, 512);
    nimbSetParameter (a, "freeze", 1.0f);
    process (a, 30);
    const auto held = a.frozenClip();
    ASSERT_NE (held, nullptr);

    NimbProcessor b;
    b.prepareToPlay (96000.0, 512);
    restore (b, saved (a));
    process (b, 1, 96000.0);
    EXPECT_TRUE (b.frozenHeld().load());
    const auto restored = b.frozenClip();
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->sampleRate, 96000.0);
    EXPECT_EQ (restored->length, 2 * held->length);
    EXPECT_NEAR (restored->channels[0][200], held->channels[0][100], 1e-6f);

    // Saved with Freeze off: no held audio travels.
    nimbSetParameter (a, "freeze", 0.0f);
    EXPECT_EQ (savedXml (a)->getChildByName ("FrozenAudio"), nullptr);
}

TEST (NimbStateFormat, IncompleteComparisonSlotsAreDropped)
{
    NimbProcessor source;
    source.selectComparison (1);
    auto xml = savedXml (source);
    auto* slots = xml->getChildByName ("Comparisons");
    // Selecting side 1 filled slot B, so the saved document carries two slots to damage.
    ASSERT_EQ (slots->getNumChildElements(), 2);

    // A slot from before the Refined parameters: completed with Original.
    auto* values = slots->getChildElement (0)->getChildByName ("Values");
    values->removeChildElement (values->getChildByAttribute ("id", "refined"), true);
    values->removeChildElement (values->getChildByAttribute ("id", "spaceTail"), true);
    // A slot missing an older parameter: dropped.
    values = slots->getChildElement (1)->getChildByName ("Values");
    values->removeChildElement (values->getChildByAttribute ("id", "space"), true);
    xml->setAttribute ("comparisonSide", 0);

    NimbProcessor p;
    restore (p, blobOf (*xml));
    auto again = savedXml (p);
    auto* restoredSlots = again->getChildByName ("Comparisons");
    // Only the completed slot survives the round trip; the incomplete one is dropped rather than
    // filled with defaults.
    ASSERT_EQ (restoredSlots->getNumChildElements(), 1);
    EXPECT_EQ (restoredSlots->getChildElement (0)->getIntAttribute ("side"), 0);
}

TEST (NimbStateFormat, UnreadableOrForeignBlobsChangeNothing)
{
    // Fixture files named invalid_* go through craftedBlob, so their first byte decides how the
    // rest is delivered.
    const auto folder = juce::File (NIMB_FIXTURES_DIR).getChildFile ("state");
    int seen = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "invalid_*"))
    {
        NimbProcessor p;
        // A non-default parameter and a remembered preset file give the saved state content that
        // any partial reset would alter.
        nimbSetParameter (p, "space", 0.3f);
        p.rememberPreset (juce::File ("/p/kept.nimbpreset"));
        const auto before = saved (p);
        restore (p, craftedBlob (file));
        EXPECT_EQ (saved (p), before) << file.getFileName();
        ++seen;
    }
    // At least six fixtures must be found, so an empty or misplaced folder cannot pass silently.
    EXPECT_GE (seen, 6);
}

TEST (NimbStateFormat, DeeplyNestedDocumentIsRefusedBeforeParsing)
{
    // Deep enough to exhaust the parser's stack on an ordinary thread.
    const auto text = "<NimbState hostTempo=\"90\">" + juce::String::repeatedString ("<a x=\"/>\">", 200000)
                      + juce::String::repeatedString ("</a>", 200000) + "</NimbState>";
    // Each quoted "/>" makes a tag look closed to a scan that ignores quotes, so the 200000 levels
    // show only to a quote-aware reader. Accepting the document would change the tempo to 90, so
    // an identical save shows it was refused.
    NimbProcessor p;
    const auto before = saved (p);
    restore (p, stateBlob (text));
    EXPECT_EQ (saved (p), before);
}

TEST (NimbStateFormat, HostileStatesRestoreSafely)
{
    const auto folder = juce::File (NIMB_FIXTURES_DIR).getChildFile ("state");
    // hostile_* fixtures may be accepted, but whatever they restore must stay usable: every
    // parameter finite and within its range, lists within 24 and 1000 entries, and one processed
    // block finite.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "hostile_*"))
    {
        NimbProcessor p;
        p.prepareToPlay (48000.0, 512);
        restore (p, craftedBlob (file));
        for (const auto& [id, value] : p.currentValues())
        {
            // The range is in plain units, matching the values currentValues reports.
            const auto range = p.parameters().getParameter (id)->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end) << id;
        }
        EXPECT_LE (p.recentPresetFiles().size(), 24);
        EXPECT_LE (p.favouriteKeys().size(), 1000);
        juce::AudioBuffer<float> b (2, 512);
        NimbTestSignals::sine (b, 330.0, 48000.0, 0.3f);
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
        EXPECT_TRUE (NimbTestSignals::allFinite (b)) << file.getFileName();
    }
}

TEST (NimbStateFormat, ComparisonSlotValuesAreValidated)
{
    NimbProcessor source;
    nimbSetParameter (source, "space", 0.3f);
    const auto original = savedXml (source); // slot A only

    // Each case alters slot A in a copy of the saved document. An id ending in + appends an extra
    // PARAM with that id; otherwise the existing entry's value is replaced. kept says whether slot
    // A survives the restore.
    struct Case { const char* change; const char* id; const char* value; bool kept; };
    const Case cases[] = {
        { "out of range", "output", "-30", false },
        { "not finite", "space", "nan", false },
        { "duplicate: the first wins", "space+", "0.9", true },
        { "unknown id", "ghost+", "1", true },
    };
    for (const auto& c : cases)
    {
        // A fresh copy per case keeps one case's edit out of the next.
        auto xml = std::make_unique<juce::XmlElement> (*original);
        xml->setAttribute ("comparisonSide", 1); // A is kept as it was read
        auto* values = xml->getChildByName ("Comparisons")->getChildElement (0)->getChildByName ("Values");
        const juce::String id (c.id);
        if (id.endsWith ("+"))
        {
            auto* extra = values->createNewChildElement ("PARAM");
            extra->setAttribute ("id", id.dropLastCharacters (1));
            extra->setAttribute ("value", c.value);
        }
        else
        {
            values->getChildByAttribute ("id", id)->setAttribute ("value", c.value);
        }

        NimbProcessor p;
        restore (p, blobOf (*xml));
        const auto again = savedXml (p);
        auto* slotA = again->getChildByName ("Comparisons")->getChildByAttribute ("side", "0");
        // -30 for output lies outside its range and nan is not finite, so the whole slot goes. A
        // duplicate space of 0.9 and an unknown ghost leave the slot, with space still at the
        // first value 0.3.
        ASSERT_EQ (slotA != nullptr, c.kept) << c.change;
        if (slotA != nullptr)
            EXPECT_NEAR (slotA->getChildByName ("Values")->getChildByAttribute ("id", "space")->getDoubleAttribute ("value"),
                         0.3, 1e-6)
                << c.change;
    }
}
