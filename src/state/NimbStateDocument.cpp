/*
 * Turns the services' data into a "NimbState" XML blob and back again. Saving and restoring each
 * run as one programEdit of the history. Restoring strips the non-parameter children out of the
 * root and applies them to the library and listening settings. The remaining tree is cleaned and
 * migrated before the parameters take it. Only then are the frozen clip and the comparison slots
 * applied. Every value that is read is range-checked or clamped, so a damaged blob falls back to
 * defaults instead of failing.
 */
#include "NimbStateDocument.h"
#include "NimbClamped.h"
#include "NimbMigration.h"
#include "NimbXmlReader.h"

#include <cmath>

NimbStateDocument::NimbStateDocument (NimbSoundAccess& s, NimbPresetLibrary& l, NimbHistory& h)
    : sound (s), library (l), history (h)
{
}

void NimbStateDocument::save (juce::MemoryBlock& destination)
{
    history.programEdit ([&]
    {
        auto root = sound.parameterState().createXml();
        // When the tree yields no XML, nothing is written and destination keeps whatever it held.
        if (root == nullptr)
            return;

        const auto loaded = library.identity();
        root->setAttribute ("selectedPreset", loaded.factory);
        root->setAttribute ("userPresetName", loaded.name);
        root->setAttribute ("userPresetPath", loaded.path);
        nimbWriteValues (*root->createNewChildElement ("PresetReference"), loaded.reference);
        auto* files = root->createNewChildElement ("PresetFiles");
        for (const auto& path : library.recentFiles())
            files->createNewChildElement ("FILE")->setAttribute ("path", path);
        // The held clip is written as text inside the document. restore decodes it from the same
        // element name.
        if (const auto clip = sound.frozenClip())
            root->createNewChildElement ("FrozenAudio")->addTextElement (clip->encode());

        const auto listening = sound.listening();
        root->setAttribute ("hostTempo", listening.hostTempo);
        root->setAttribute ("uiScale", (double) sound.editorScale());
        root->setAttribute ("auditionBypass", listening.bypass ? 1 : 0);
        root->setAttribute ("auditionSolo", listening.wetSolo ? 1 : 0);
        root->setAttribute ("auditionMatch", listening.levelMatch ? 1 : 0);
        root->setAttribute ("matchA", (double) listening.learned[0]);
        root->setAttribute ("matchB", (double) listening.learned[1]);

        auto* favouriteList = root->createNewChildElement ("Favourites");
        for (const auto& key : library.favouriteKeys())
            favouriteList->createNewChildElement ("Item")->setAttribute ("key", key);

        writeSlots (*root);
        // The root keeps the parameter tree's tag, which restore requires to be "NimbState".
        juce::AudioProcessor::copyXmlToBinary (*root, destination);
    });
}

void NimbStateDocument::writeSlots (juce::XmlElement& root)
{
    // The history itself is deliberately not saved; a restored instance
    // starts with no undo steps.
    root.setAttribute ("mixLocked", history.mixLocked() ? 1 : 0);
    root.setAttribute ("comparisonSide", history.side());

    auto* list = root.createNewChildElement ("Comparisons");
    for (const auto& slot : history.slotsToSave())
    {
        // Slots with no values are skipped, so restoreSlots leaves that side as an empty Snapshot.
        if (slot.values.empty())
            continue;
        auto* element = list->createNewChildElement ("Slot");
        element->setAttribute ("side", slot.side);
        element->setAttribute ("factory", slot.preset.factory);
        element->setAttribute ("name", slot.preset.name);
        element->setAttribute ("path", slot.preset.path);
        if (slot.frozen != nullptr)
            element->createNewChildElement ("FrozenAudio")->addTextElement (slot.frozen->encode());
        nimbWriteValues (*element->createNewChildElement ("Values"), slot.values);
        nimbWriteValues (*element->createNewChildElement ("Reference"), slot.preset.reference);
    }
}

void NimbStateDocument::restore (const void* data, int sizeInBytes)
{
    const auto root = NimbXmlReader::fromStateBlob (data, sizeInBytes);
    // The tag is checked before programEdit starts, so a foreign blob touches no service at all.
    if (root == nullptr || ! root->hasTagName ("NimbState"))
        return;

    history.programEdit ([&]
    {
        NimbPresetIdentity loaded;
        loaded.name = root->getStringAttribute ("userPresetName");
        loaded.path = root->getStringAttribute ("userPresetPath");

        // Like every list here, bounded: one entry per parameter, the first one winning.
        auto* reference = root->getChildByName ("PresetReference");
        loaded.reference = readCheckedValues (reference);
        // Every list is removed from the root once read, so the ValueTree built from it below
        // carries only parameter entries.
        root->removeChildElement (reference, true);
        juce::StringArray recent, favourites;
        if (auto* files = root->getChildByName ("PresetFiles"))
        {
            nimbAddDistinct (*files, "path", NimbPresetLibrary::maximumRecentFiles, recent);
            root->removeChildElement (files, true);
        }
        // The reference is migrated only after readCheckedValues has filtered it, so the entries
        // that are added are never checked against the saved list.
        migrateReference (loaded.reference);
        if (auto* list = root->getChildByName ("Favourites"))
        {
            nimbAddDistinct (*list, "key", NimbPresetLibrary::maximumFavourites, favourites);
            root->removeChildElement (list, true);
        }

        NimbClipPtr clip;
        if (auto* frozen = root->getChildByName ("FrozenAudio"))
        {
            // The clip is only decoded here. It is applied after the parameters, as the comment
            // below explains.
            clip = NimbClip::decode (frozen->getAllSubText());
            root->removeChildElement (frozen, true);
        }

        restoreListening (*root);

        auto tree = juce::ValueTree::fromXml (*root);
        migrateParameters (tree);
        // Out-of-range indices are clamped rather than rejected. With 12 factory presets, 40
        // becomes 11, and a missing attribute gives -1.
        loaded.factory = juce::jlimit (-1, NimbPresetLibrary::factoryPresetCount - 1, root->getIntAttribute ("selectedPreset", -1));
        library.setIdentity (loaded);
        library.setRecentFiles (recent);
        library.setFavourites (favourites);

        sound.replaceParameterState (tree);
        // Only now: an audio block between the two would otherwise take the
        // clip while the old Freeze setting is still live, and discard it.
        sound.restoreFrozen (clip);
        // Slots are read from the root, which still holds "Comparisons"; migrateParameters dropped
        // that element only from the tree copy.
        restoreSlots (*root);
    });
}

void NimbStateDocument::restoreSlots (const juce::XmlElement& root)
{
    std::array<NimbHistory::Snapshot, 2> slots;
    // A slot must have exactly one value per ranged parameter. Because readSlot has already filled
    // in the Refined values, older slots that lack them can still match this count.
    const auto parameterCount = sound.currentValues().size();
    if (auto* list = root.getChildByName ("Comparisons"))
        for (auto* element : list->getChildIterator())
        {
            auto slot = readSlot (*element);
            if (slot.values.size() == parameterCount)
                slots[(size_t) slot.side] = std::move (slot);
        }
    history.restore (root.getBoolAttribute ("mixLocked", false), root.getIntAttribute ("comparisonSide", 0), std::move (slots));
}

NimbHistory::Snapshot NimbStateDocument::readSlot (const juce::XmlElement& element) const
{
    NimbHistory::Snapshot slot;
    // Any positive side maps to 1, and zero, a negative or a missing value maps to 0.
    slot.side = element.getIntAttribute ("side", 0) > 0 ? 1 : 0;
    slot.preset.factory = juce::jlimit (-1, NimbPresetLibrary::factoryPresetCount - 1, element.getIntAttribute ("factory", -1));
    slot.preset.name = element.getStringAttribute ("name");
    slot.preset.path = element.getStringAttribute ("path");
    if (auto* frozen = element.getChildByName ("FrozenAudio"))
        slot.frozen = NimbClip::decode (frozen->getAllSubText());
    slot.values = readCheckedValues (element.getChildByName ("Values"));
    slot.preset.reference = readCheckedValues (element.getChildByName ("Reference"));
    fillRefinedDefaults (slot.values);
    fillRefinedDefaults (slot.preset.reference);
    return slot;
}

NimbValueList NimbStateDocument::readCheckedValues (const juce::XmlElement* list) const
{
    NimbValueList values;
    if (list == nullptr)
        return values;
    for (auto* entry : list->getChildIterator())
    {
        const auto id = entry->getStringAttribute ("id");
        auto* parameter = sound.findParameter (id);
        const double value = entry->getDoubleAttribute ("value", 0.0);
        // A NaN or infinite value is dropped here, as is an unknown ID or any entry after the
        // first for the same ID.
        if (parameter == nullptr || ! std::isfinite (value) || nimbHasValue (values, id))
            continue;
        const auto range = parameter->getNormalisableRange();
        // An out-of-range value is dropped, not clamped. With a range of 0..1, an entry of 1.5
        // disappears and that parameter is left out of the list.
        if (value >= range.start && value <= range.end)
            values.emplace_back (id, (float) value);
    }
    return values;
}

void NimbStateDocument::fillRefinedDefaults (NimbValueList& values) const
{
    // Material from before the Refined character plays as Original.
    if (values.empty())
        return;
    for (const auto& id : nimbRefinedIDs)
        if (! nimbHasValue (values, id))
        {
            auto* parameter = sound.findParameter (id);
            // "refined" is added as 0, which is off. The other Refined IDs get their parameter's
            // default, or 0 when no such parameter exists.
            values.emplace_back (id, id == "refined" || parameter == nullptr ? 0.0f : nimbDefaultOf (*parameter));
        }
}

void NimbStateDocument::migrateReference (NimbValueList& reference) const
{
    // An empty reference means no user preset: it stays empty.
    if (reference.empty())
        return;
    for (const auto& added : nimbAddedParameters)
        if (! nimbHasValue (reference, added.id))
            if (auto* parameter = sound.findParameter (added.id))
                reference.emplace_back (added.id, std::isnan (added.value) ? nimbDefaultOf (*parameter) : added.value);
    fillRefinedDefaults (reference);
}

void NimbStateDocument::restoreListening (const juce::XmlElement& root)
{
    NimbListening listening;
    // Each value is passed with a fallback and bounds: tempo falls back to 120 within 20..400, the
    // learned gains to 0 within ±12 dB, and the scale to 1 within 0.85..1.5.
    listening.hostTempo = nimbClampedOr (root.getDoubleAttribute ("hostTempo", 120.0), 120.0, 20.0, 400.0);
    listening.bypass = root.getBoolAttribute ("auditionBypass", false);
    listening.wetSolo = root.getBoolAttribute ("auditionSolo", false);
    listening.levelMatch = root.getBoolAttribute ("auditionMatch", false);
    listening.learned[0] = nimbClampedOr (root.getDoubleAttribute ("matchA", 0.0), 0.0f, -12.0f, 12.0f);
    listening.learned[1] = nimbClampedOr (root.getDoubleAttribute ("matchB", 0.0), 0.0f, -12.0f, 12.0f);
    sound.setEditorScale (nimbClampedOr (root.getDoubleAttribute ("uiScale", 1.0), 1.0f, 0.85f, 1.5f));
    // The listening settings go last. The interface says setListening restarts the level match
    // with the learned gains it carries.
    sound.setListening (listening);
}

void NimbStateDocument::migrateParameters (juce::ValueTree& tree) const
{
    // The tree state applies every direct child that names a parameter, of
    // any type, the last one winning, and saves every child it holds. Keep
    // only PARAM entries, and only the first for each parameter, so a damaged
    // document can neither slip a second, unchecked value past the checks
    // below nor leave stray elements to be saved again.
    juce::StringArray seen;
    // The index advances only when a child is kept, because removeChild shifts the next child into
    // position i.
    for (int i = 0; i < tree.getNumChildren();)
    {
        const auto child = tree.getChild (i);
        const auto id = child.getProperty ("id").toString();
        const auto known = sound.findParameter (id) != nullptr;
        // PARAM children with unknown IDs stay in the tree; only duplicates of known IDs are
        // removed.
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

    for (auto* ranged : sound.rangedParameters())
    {
        auto entry = tree.getChildWithProperty ("id", ranged->paramID);
        const auto& range = ranged->getNormalisableRange();
        if (! entry.isValid())
            add (ranged->paramID, nimbDefaultOf (*ranged));
        else if (const double value = entry.getProperty ("value"); ! (value >= range.start && value <= range.end))
            // Never hand NaN, or a number no float can hold, to the parameter.
            entry.setProperty ("value", nimbClampedOr (value, nimbDefaultOf (*ranged), range.start, range.end), nullptr);
    }
}
