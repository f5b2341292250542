#include "NimbPresetFile.h"
#include "../plugin/NimbParameters.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace NimbPresetFile
{
namespace
{
const juce::String rootTag ("VeltraNimbPreset");
const juce::String tooLarge ("This preset file is too large.");
const juce::String unsupported ("This is not a supported Veltra Nimb preset.");
const juce::String damagedAudio ("The frozen audio in this preset is damaged.");
const juce::String wrongCount ("The preset has missing or duplicate controls.");
const juce::String invalidValue ("The preset contains an invalid value.");
const juce::String badControl ("The preset contains a missing or out-of-range control.");

// The held audio's text form belongs to NimbClip; these two calls are the
// only places the file format touches it.
NimbClipPtr clipFromText (const juce::String&) { return nullptr; }
juce::String clipToText (const NimbClip&) { return {}; }

std::vector<const juce::RangedAudioParameter*> rangedParameters (const juce::AudioProcessor& processor)
{
    std::vector<const juce::RangedAudioParameter*> all;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            all.push_back (ranged);
    return all;
}

float defaultOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

void appendParam (juce::XmlElement& root, const juce::String& id, double value)
{
    auto* entry = root.createNewChildElement ("PARAM");
    entry->setAttribute ("id", id);
    entry->setAttribute ("value", value);
}

bool carriesId (const juce::XmlElement& root, const juce::String& id)
{
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return true;
    return false;
}

/** Older files lack the parameters added since; they take the values that
    keep the old sound (the groups up to version 5 are appended blindly). */
void migrate (juce::XmlElement& root, int version, const std::vector<const juce::RangedAudioParameter*>& parameters)
{
    auto defaultFor = [&] (const juce::String& id)
    {
        for (auto* p : parameters)
            if (p->paramID == id)
                return defaultOf (*p);
        return 0.0f;
    };
    auto appendDefaults = [&] (std::initializer_list<const char*> ids)
    {
        for (auto* id : ids)
            appendParam (root, id, defaultFor (id));
    };

    if (version == 1)
        for (auto* id : { "grainLength", "grainSpread", "grainDensity" })
            appendParam (root, id, 1.0);
    if (version <= 2)
        appendParam (root, "stutterPitchLock", 0.0);
    if (version <= 3)
    {
        appendParam (root, "tremoloEnabled", 0.0);
        appendParam (root, "tremoloWave", 0.0);
        appendDefaults ({ "reverseOn", "reverseSync", "reverseDivision", "reverseTime", "reverseMix" });
    }
    if (version <= 4)
        appendDefaults ({ "shimmer", "shimmerInterval", "shimmerFeedback", "shimmerDamping", "drift", "driftRate",
                          "driftRandom", "driftStereo", "reverseDirection" });
    if (version <= 5)
        appendDefaults ({ "filterOn", "filterSync", "filterDivision", "filterType", "filterCutoff", "filterResonance",
                          "filterDepth", "filterRate", "echoOn", "echoSync", "echoDivision", "echoTime",
                          "echoFeedback", "echoDamping", "echoMix", "echoPingPong", "panOn", "panSync",
                          "panDivision", "panRate", "panDepth", "panShape" });
    if (version <= 6)
        for (const auto& id : nimbRefinedIDs)
            if (! carriesId (root, id))
                appendParam (root, id, id == "refined" ? 0.0 : (double) defaultFor (id));
}

int countElements (const juce::XmlElement& root)
{
    int count = 0;
    for (auto* child : root.getChildIterator())
        if (! child->isTextElement())
            ++count;
    return count;
}

juce::Result readDocument (juce::XmlElement& root, const juce::AudioProcessor& processor, Contents& contents)
{
    const int version = root.getIntAttribute ("version", 0);
    if (! root.hasTagName (rootTag) || version < 1 || version > currentVersion)
        return juce::Result::fail (unsupported);

    const auto parameters = rangedParameters (processor);
    migrate (root, version, parameters);

    NimbClipPtr frozen;
    if (auto* audio = root.getChildByName ("FrozenAudio"))
    {
        frozen = clipFromText (audio->getAllSubText());
        if (frozen == nullptr)
            return juce::Result::fail (damagedAudio);
        root.removeChildElement (audio, true);
    }

    if (countElements (root) != (int) parameters.size())
        return juce::Result::fail (wrongCount);

    NimbPresetValues values;
    values.reserve (parameters.size());
    for (auto* parameter : parameters)
    {
        int matches = 0;
        double value = 0.0;
        for (auto* entry : root.getChildWithTagNameIterator ("PARAM"))
        {
            if (entry->getStringAttribute ("id") != parameter->paramID)
                continue;
            if (! parseStrictNumber (entry->getStringAttribute ("value"), value))
                return juce::Result::fail (invalidValue);
            ++matches;
        }
        const auto& range = parameter->getNormalisableRange();
        if (matches != 1 || value < (double) range.start || value > (double) range.end)
            return juce::Result::fail (badControl);
        values.emplace_back (parameter->paramID, (float) value);
    }

    contents.values = std::move (values);
    contents.frozen = std::move (frozen);
    return juce::Result::ok();
}
/** The framework's parser descends once per nested element, so a document
    nested a few million levels deep (well inside the size limit) would
    exhaust the stack. A preset is two levels deep; this counts the levels of
    a text without parsing it. */
bool nestedTooDeeply (const char* p, int limit)
{
    auto startsWith = [] (const char* text, const char* prefix) { return std::strncmp (text, prefix, std::strlen (prefix)) == 0; };
    int depth = 0;
    while (*p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        const char* closer = startsWith (p, "<!--") ? "-->" : startsWith (p, "<![CDATA[") ? "]]>" : nullptr;
        if (closer != nullptr)
        {
            p = std::strstr (p, closer);
            if (p == nullptr)
                return false;
            p += 3;
            continue;
        }
        if (p[1] == '/' || p[1] == '?' || p[1] == '!')
        {
            depth -= p[1] == '/' ? 1 : 0;
            ++p;
            continue;
        }
        if (++depth > limit)
            return true;
        char quote = 0; // a '>' inside an attribute value does not end the tag
        for (++p; *p != 0; ++p)
        {
            if (quote != 0)
                quote = *p == quote ? 0 : quote;
            else if (*p == '"' || *p == '\'')
                quote = *p;
            else if (*p == '>')
                break;
        }
        if (*p == '>' && p[-1] == '/')
            --depth;
    }
    return false;
}

juce::Result readParsed (const juce::String& text, const juce::AudioProcessor& processor, Contents& contents)
{
    if (nestedTooDeeply (text.toRawUTF8(), 64))
        return juce::Result::fail (unsupported);
    auto root = juce::XmlDocument::parse (text);
    if (root == nullptr)
        return juce::Result::fail (unsupported);
    return readDocument (*root, processor, contents);
}
} // namespace

bool parseStrictNumber (const juce::String& text, double& value)
{
    const auto bytes = text.toStdString();
    if (bytes.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod (bytes.c_str(), &end);
    if (end == bytes.c_str() || end != bytes.c_str() + bytes.size() || ! std::isfinite (parsed))
        return false;
    value = parsed;
    return true;
}

juce::Result readText (const juce::String& text, const juce::AudioProcessor& processor, Contents& contents)
{
    return readParsed (text, processor, contents);
}

juce::Result read (const juce::File& file, const juce::AudioProcessor& processor, Contents& contents)
{
    if (file.getSize() > maximumBytes)
        return juce::Result::fail (tooLarge);
    return readParsed (file.loadFileAsString(), processor, contents);
}

std::unique_ptr<juce::XmlElement> createDocument (const NimbPresetValues& values, const NimbClip* frozen)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("version", currentVersion);
    for (const auto& [id, value] : values)
        appendParam (*root, id, (double) value);
    if (frozen != nullptr)
        root->createNewChildElement ("FrozenAudio")->addTextElement (clipToText (*frozen));
    return root;
}

juce::Result write (const juce::File& file, const NimbPresetValues& values, const NimbClip* frozen)
{
    const auto document = createDocument (values, frozen);
    juce::TemporaryFile temporary (file);
    if (! document->writeTo (temporary.getFile(), {}) || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not save preset. Choose a writable folder.");
    return juce::Result::ok();
}
} // namespace NimbPresetFile
