/*
 * Turns preset files or text into a validated value list with optional held audio, and turns
 * values back into a version 8 document. A file's bytes are read with a size cap by NimbSafeFile,
 * then parsed under element limits. readDocument then checks the root tag and version, migrates
 * older files in place, and decodes and detaches the frozen audio. Finally it requires exactly one
 * in-range PARAM per ranged parameter. Contents is filled only once every check has passed.
 * Writing builds the document with createDocument and passes its bytes to NimbSafeFile::write.
 */
#include "NimbPresetFile.h"
#include "NimbMigration.h"
#include "NimbSafeFile.h"
#include "NimbXmlReader.h"

#include <cmath>
#include <cstdlib>

namespace NimbPresetFile
{
namespace
{
// These are the exact texts returned to the caller for display.
const juce::String rootTag ("VeltraNimbPreset");
const juce::String tooLarge ("This preset file is too large.");
const juce::String unsupported ("This is not a supported Veltra Nimb preset.");
const juce::String damagedAudio ("The frozen audio in this preset is damaged.");
const juce::String wrongCount ("The preset has missing or duplicate controls.");
const juce::String invalidValue ("The preset contains an invalid value.");
const juce::String badControl ("The preset contains a missing or out-of-range control.");

void appendParam (juce::XmlElement& root, const juce::String& id, float value)
{
    nimbWriteValues (root, { { id, value } });
}

// Scans every child's id attribute, whatever the child's tag.
bool carriesId (const juce::XmlElement& root, const juce::String& id)
{
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return true;
    return false;
}

/** Older files lack the parameters added since; they take the values that
    keep the old sound. Those before the Refined ones are appended without
    looking (a file that already lists one ends up with it twice and is
    refused); the Refined ones only where missing. */
void migrate (juce::XmlElement& root, int version, const std::vector<juce::RangedAudioParameter*>& parameters)
{
    // Finds a parameter's default by id; an id that matches no parameter gets 0.
    auto defaultFor = [&] (const juce::String& id)
    {
        for (auto* p : parameters)
            if (p->paramID == id)
                return nimbDefaultOf (*p);
        return 0.0f;
    };
    // For example, a version 6 file receives every entry whose version is above 6, each with its
    // stored value or, where that value is NaN, the parameter's default.
    for (const auto& added : nimbAddedParameters)
        if (added.version > version)
            appendParam (root, added.id, std::isnan (added.value) ? defaultFor (added.id) : added.value);
    // Only files of version 6 or below get the Refined IDs; refined itself is written as 0, which
    // reads as Original.
    if (version <= 6)
        for (const auto& id : nimbRefinedIDs)
            if (! carriesId (root, id))
                appendParam (root, id, id == "refined" ? 0.0f : defaultFor (id));
}

/** The number of elements under the root, or -1 when it also holds text,
    which no preset does. */
int countElements (const juce::XmlElement& root)
{
    int count = 0;
    for (auto* child : root.getChildIterator())
    {
        if (child->isTextElement())
            return -1;
        ++count;
    }
    return count;
}

juce::Result readDocument (juce::XmlElement& root, const NimbSoundAccess& sound, Contents& contents)
{
    // A missing or non-numeric version attribute reads as 0 and is refused, as is a wrong tag or a
    // version above currentVersion.
    const int version = root.getIntAttribute ("version", 0);
    if (! root.hasTagName (rootTag) || version < 1 || version > currentVersion)
        return juce::Result::fail (unsupported);

    const auto parameters = sound.rangedParameters();
    // Migration runs before counting, so appended entries are counted and matched exactly like
    // saved ones.
    migrate (root, version, parameters);

    NimbClipPtr frozen;
    if (auto* audio = root.getChildByName ("FrozenAudio"))
    {
        // A FrozenAudio element that fails to decode refuses the whole file rather than loading it
        // without audio.
        frozen = NimbClip::decode (audio->getAllSubText());
        if (frozen == nullptr)
            return juce::Result::fail (damagedAudio);
        // Detaching it leaves only parameter entries to count; the decoded clip lives on in
        // frozen.
        root.removeChildElement (audio, true);
    }

    const int elements = countElements (root);
    if (elements < 0)
        return juce::Result::fail (unsupported);
    // An equal count, together with each parameter matching exactly once below, means every
    // element is a PARAM with a distinct, known id. An unknown element uses up a slot and leaves
    // some parameter unmatched.
    if (elements != (int) parameters.size())
        return juce::Result::fail (wrongCount);

    NimbValueList values;
    values.reserve (parameters.size());
    for (auto* parameter : parameters)
    {
        int matches = 0;
        double value = 0.0;
        // Every PARAM is scanned for each parameter, so a duplicated id is counted rather than
        // overwritten, and a bad number under this id fails at once.
        for (auto* entry : root.getChildWithTagNameIterator ("PARAM"))
        {
            if (entry->getStringAttribute ("id") != parameter->paramID)
                continue;
            if (! parseStrictNumber (entry->getStringAttribute ("value"), value))
                return juce::Result::fail (invalidValue);
            ++matches;
        }
        const auto& range = parameter->getNormalisableRange();
        // The range is in the parameter's own units, so a 0 to 100 range refuses 100.5; zero or
        // two matches give the same message.
        if (matches != 1 || value < (double) range.start || value > (double) range.end)
            return juce::Result::fail (badControl);
        values.emplace_back (parameter->paramID, (float) value);
    }

    // Contents is written only here, so any failure above leaves the caller's contents untouched.
    contents.values = std::move (values);
    contents.frozen = std::move (frozen);
    return juce::Result::ok();
}
/** A preset holds about a hundred elements, nested two deep. */
NimbXmlReader::Limits presetLimits()
{
    NimbXmlReader::Limits limits;
    limits.maximumBytes = maximumBytes;
    // This is far above the roughly hundred elements a preset holds.
    limits.maximumElements = 512;
    return limits;
}

juce::Result readParsed (std::unique_ptr<juce::XmlElement> root, const NimbSoundAccess& sound, Contents& contents)
{
    // A document the parser did not return is reported as unsupported.
    if (root == nullptr)
        return juce::Result::fail (unsupported);
    return readDocument (*root, sound, contents);
}
} // namespace

bool parseStrictNumber (const juce::String& text, double& value)
{
    const auto bytes = text.toStdString();
    if (bytes.empty())
        return false;
    char* end = nullptr;
    // strtod skips leading white space but not trailing, so " 1.5" passes while "1.5 " and "1.5x"
    // fail because end stops short. Text such as "nan" or "inf" parses but is refused by isfinite.
    // On failure, value keeps its old contents.
    const double parsed = std::strtod (bytes.c_str(), &end);
    if (end == bytes.c_str() || end != bytes.c_str() + bytes.size() || ! std::isfinite (parsed))
        return false;
    value = parsed;
    return true;
}

juce::Result readText (const juce::String& text, const NimbSoundAccess& sound, Contents& contents)
{
    return readParsed (NimbXmlReader::parse (text, presetLimits()), sound, contents);
}

juce::Result read (const juce::File& file, const NimbSoundAccess& sound, Contents& contents)
{
    juce::MemoryBlock bytes;
    // Any outcome other than tooLarge or ok, such as a directory or a FIFO, gets the generic
    // unsupported message.
    const auto outcome = NimbSafeFile::read (file, maximumBytes, bytes);
    if (outcome == NimbSafeFile::ReadOutcome::tooLarge)
        return juce::Result::fail (tooLarge);
    if (outcome != NimbSafeFile::ReadOutcome::ok)
        return juce::Result::fail (unsupported);
    return readParsed (NimbXmlReader::parse (bytes.getData(), bytes.getSize(), presetLimits()), sound, contents);
}

std::unique_ptr<juce::XmlElement> createDocument (const NimbValueList& values, const NimbClip* frozen)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("version", currentVersion);
    nimbWriteValues (*root, values);
    if (frozen != nullptr)
        root->createNewChildElement ("FrozenAudio")->addTextElement (frozen->encode());
    return root;
}

juce::Result write (const juce::File& file, const NimbValueList& values, const NimbClip* frozen)
{
    juce::MemoryOutputStream text;
    // The document is serialised in memory first, so the file is touched only by
    // NimbSafeFile::write, which replaces the target after a complete write.
    createDocument (values, frozen)->writeTo (text, {});
    if (! NimbSafeFile::write (file, text.getData(), text.getDataSize()))
        return juce::Result::fail ("Could not save preset. Choose a writable folder.");
    return juce::Result::ok();
}
} // namespace NimbPresetFile
