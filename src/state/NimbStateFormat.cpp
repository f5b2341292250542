// The host project state: a "NimbState" document (the parameter tree's own
// element) carrying parameters, preset identity, recent files, frozen audio,
// display and audition settings, favourites and the comparison slots.
#include "../plugin/NimbParameters.h"
#include "../plugin/NimbProcessor.h"
#include "NimbClamped.h"
#include "NimbXmlReader.h"

#include <cmath>

namespace
{
float defaultOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}
} // namespace

void NimbProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const juce::ScopedLock sl (stateLock);
    auto root = parameters.copyState().createXml();
    if (root == nullptr)
        return;

    root->setAttribute ("selectedPreset", selectedPreset.load());
    root->setAttribute ("userPresetName", userPresetName);
    root->setAttribute ("userPresetPath", userPresetPath);
    nimbWriteValues (*root->createNewChildElement ("PresetReference"), presetReference);
    auto* files = root->createNewChildElement ("PresetFiles");
    for (const auto& path : recentFiles)
        files->createNewChildElement ("FILE")->setAttribute ("path", path);
    if (const auto clip = frozenClip())
        root->createNewChildElement ("FrozenAudio")->addTextElement (clip->encode());

    root->setAttribute ("hostTempo", hostTempo.load());
    root->setAttribute ("uiScale", (double) interfaceScale.load());
    root->setAttribute ("auditionBypass", audition.bypass.load() ? 1 : 0);
    root->setAttribute ("auditionSolo", audition.wetSolo.load() ? 1 : 0);
    root->setAttribute ("auditionMatch", audition.levelMatch.load() ? 1 : 0);
    root->setAttribute ("matchA", (double) audition.learned[0].load());
    root->setAttribute ("matchB", (double) audition.learned[1].load());

    auto* favouriteList = root->createNewChildElement ("Favourites");
    for (const auto& key : favourites)
        favouriteList->createNewChildElement ("Item")->setAttribute ("key", key);

    saveWorkflow (*root);
    copyXmlToBinary (*root, destination);
}

void NimbProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = NimbXmlReader::fromStateBlob (data, sizeInBytes);
    if (root == nullptr || ! root->hasTagName ("NimbState"))
        return;

    const juce::ScopedLock sl (stateLock);
    userPresetName = root->getStringAttribute ("userPresetName");
    userPresetPath = root->getStringAttribute ("userPresetPath");
    restoreLists (*root);

    NimbClipPtr clip;
    if (auto* frozen = root->getChildByName ("FrozenAudio"))
    {
        clip = NimbClip::decode (frozen->getAllSubText());
        root->removeChildElement (frozen, true);
    }

    restoreDisplayAttributes (*root);

    auto tree = juce::ValueTree::fromXml (*root);
    migrateParameters (tree);
    selectedPreset.store (juce::jlimit (-1, factoryPresetCount - 1, root->getIntAttribute ("selectedPreset", -1)));

    const bool wasApplying = std::exchange (applyingChange, true);
    parameters.replaceState (tree);
    // Only now: an audio block between the two would otherwise take the clip
    // while the old Freeze setting is still live, and discard it.
    restoreFrozen (clip);
    restoreWorkflow (*root);
    applyingChange = wasApplying;
}

void NimbProcessor::restoreLists (juce::XmlElement& root)
{
    // Like every list here, bounded: one entry per parameter, the first one winning.
    auto* reference = root.getChildByName ("PresetReference");
    presetReference = readCheckedValues (reference);
    root.removeChildElement (reference, true);

    recentFiles.clear();
    if (auto* files = root.getChildByName ("PresetFiles"))
    {
        nimbAddDistinct (*files, "path", maximumRecentFiles, recentFiles);
        root.removeChildElement (files, true);
    }

    migrateReference();

    favourites.clear();
    if (auto* list = root.getChildByName ("Favourites"))
    {
        nimbAddDistinct (*list, "key", maximumFavourites, favourites);
        root.removeChildElement (list, true);
    }
}

void NimbProcessor::migrateReference()
{
    // An empty reference means no user preset: it stays empty.
    if (presetReference.empty())
        return;
    for (const auto& added : nimbAddedParameters)
        if (! nimbHasValue (presetReference, added.id))
            if (auto* parameter = parameters.getParameter (added.id))
                presetReference.emplace_back (added.id, std::isnan (added.value) ? defaultOf (*parameter) : added.value);
    fillRefinedDefaults (presetReference);
}

void NimbProcessor::restoreDisplayAttributes (const juce::XmlElement& root)
{
    hostTempo.store (nimbClampedOr (root.getDoubleAttribute ("hostTempo", 120.0), 120.0, 20.0, 400.0));
    interfaceScale.store (nimbClampedOr (root.getDoubleAttribute ("uiScale", 1.0), 1.0f, 0.85f, 1.5f));
    audition.bypass.store (root.getBoolAttribute ("auditionBypass", false));
    audition.wetSolo.store (root.getBoolAttribute ("auditionSolo", false));
    audition.levelMatch.store (root.getBoolAttribute ("auditionMatch", false));
    audition.learned[0].store (nimbClampedOr (root.getDoubleAttribute ("matchA", 0.0), 0.0f, -12.0f, 12.0f));
    audition.learned[1].store (nimbClampedOr (root.getDoubleAttribute ("matchB", 0.0), 0.0f, -12.0f, 12.0f));
    ++audition.matchGeneration;
}

void NimbProcessor::migrateParameters (juce::ValueTree& tree) const
{
    // The tree state applies every direct child that names a parameter, of
    // any type, the last one winning, and saves every child it holds. Keep
    // only PARAM entries, and only the first for each parameter, so a damaged
    // document can neither slip a second, unchecked value past the checks
    // below nor leave stray elements to be saved again.
    juce::StringArray seen;
    for (int i = 0; i < tree.getNumChildren();)
    {
        const auto child = tree.getChild (i);
        const auto id = child.getProperty ("id").toString();
        const auto known = parameters.getParameter (id) != nullptr;
        if (! child.hasType ("PARAM") || (known && seen.contains (id)))
        {
            tree.removeChild (i, nullptr);
            continue;
        }
        if (known)
            seen.add (id);
        ++i;
    }

    const auto hasEntry = [&tree] (const juce::String& id)
    { return tree.getChildWithProperty ("id", id).isValid(); };
    const auto add = [&tree] (const juce::String& id, float value)
    {
        juce::ValueTree entry ("PARAM");
        entry.setProperty ("id", id, nullptr).setProperty ("value", value, nullptr);
        tree.appendChild (entry, nullptr);
    };

    // States from before Refined or tremolo existed keep their old sound,
    // although both parameters now default to on.
    for (const char* id : { "refined", "tremoloEnabled" })
        if (! hasEntry (id))
            add (id, 0.0f);

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            auto entry = tree.getChildWithProperty ("id", ranged->paramID);
            const auto& range = ranged->getNormalisableRange();
            if (! entry.isValid())
                add (ranged->paramID, defaultOf (*ranged));
            else if (const double value = entry.getProperty ("value"); ! (value >= range.start && value <= range.end))
                // Never hand NaN, or a number no float can hold, to the parameter.
                entry.setProperty ("value", nimbClampedOr (value, defaultOf (*ranged), range.start, range.end), nullptr);
        }
}
