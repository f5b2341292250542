// The comparison slots and Mix Lock inside the plug-in state. The history is
// deliberately not saved; a restored instance starts with no undo steps.
#include "../plugin/NimbParameters.h"
#include "../plugin/NimbProcessor.h"

#include <cmath>

// Writes Mix Lock, the active side and each filled comparison slot. The active slot is first
// refreshed from the live state, so its saved copy matches what is heard.
void NimbProcessor::saveWorkflow (juce::XmlElement& root)
{
    root.setAttribute ("mixLocked", mixLocked.load() ? 1 : 0);
    root.setAttribute ("comparisonSide", comparisonSide.load());
    storeActiveSlot();

    auto* list = root.createNewChildElement ("Comparisons");
    for (const auto& slot : comparisons)
    {
        // A slot with no values was never filled. It is left out here and restores as empty.
        if (slot.values.empty())
            continue;
        auto* element = list->createNewChildElement ("Slot");
        element->setAttribute ("side", slot.side);
        element->setAttribute ("factory", slot.factory);
        element->setAttribute ("name", slot.name);
        element->setAttribute ("path", slot.path);
        // FrozenAudio is written only when the slot holds a clip; readSlot reads its absence as no
        // clip.
        if (slot.frozen != nullptr)
            element->createNewChildElement ("FrozenAudio")->addTextElement (slot.frozen->encode());
        nimbWriteValues (*element->createNewChildElement ("Values"), slot.values);
        nimbWriteValues (*element->createNewChildElement ("Reference"), slot.reference);
    }
}

void NimbProcessor::restoreWorkflow (juce::XmlElement& root)
{
    // The history and the gesture count are cleared, so a restored instance starts with no undo
    // steps and no open gesture. The slots are then rebuilt from the XML alone.
    undoStack.clear();
    redoStack.clear();
    gestureDepth.store (0);
    comparisons = {};

    mixLocked.store (root.getBoolAttribute ("mixLocked", false));
    comparisonSide.store (root.getIntAttribute ("comparisonSide", 0) > 0 ? 1 : 0);

    // A slot is kept only when it holds exactly as many values as the processor has parameters. By
    // then readCheckedValues has dropped unknown, duplicate and out-of-range entries, so partial
    // slots fall out. When two slots share a side, the later one wins.
    const auto parameterCount = currentValues().size();
    if (auto* list = root.getChildByName ("Comparisons"))
        for (auto* element : list->getChildIterator())
        {
            auto slot = readSlot (*element);
            if (slot.values.size() == parameterCount)
                comparisons[(size_t) slot.side] = std::move (slot);
        }

    // Overwrites the active side's slot with the live state, whatever was read for it.
    storeActiveSlot();
}

NimbProcessor::Snapshot NimbProcessor::readSlot (const juce::XmlElement& element) const
{
    Snapshot slot;
    slot.side = element.getIntAttribute ("side", 0) > 0 ? 1 : 0;
    // An out-of-range factory index is clamped: 99 becomes factoryPresetCount - 1, and any
    // negative value becomes -1.
    slot.factory = juce::jlimit (-1, factoryPresetCount - 1, element.getIntAttribute ("factory", -1));
    slot.name = element.getStringAttribute ("name");
    slot.path = element.getStringAttribute ("path");
    if (auto* frozen = element.getChildByName ("FrozenAudio"))
        slot.frozen = NimbClip::decode (frozen->getAllSubText());
    slot.values = readCheckedValues (element.getChildByName ("Values"));
    slot.reference = readCheckedValues (element.getChildByName ("Reference"));
    fillRefinedDefaults (slot.values);
    fillRefinedDefaults (slot.reference);
    return slot;
}

NimbValueList NimbProcessor::readCheckedValues (const juce::XmlElement* list) const
{
    NimbValueList values;
    if (list == nullptr)
        return values;
    for (auto* entry : list->getChildIterator())
    {
        const auto id = entry->getStringAttribute ("id");
        auto* parameter = parameters.getParameter (id);
        const double value = entry->getDoubleAttribute ("value", 0.0);
        // An entry is skipped when its ID names no parameter, its value is NaN or infinite, or its
        // ID was already taken. The first occurrence of an ID wins.
        if (parameter == nullptr || ! std::isfinite (value) || nimbHasValue (values, id))
            continue;
        const auto range = parameter->getNormalisableRange();
        // Values are in the parameter's own units, so they are checked against the range's start
        // and end. For a range of 0 to 1, a value of 1.5 is dropped.
        if (value >= range.start && value <= range.end)
            values.emplace_back (id, (float) value);
    }
    return values;
}

void NimbProcessor::fillRefinedDefaults (NimbValueList& values) const
{
    // Material from before the Refined character plays as Original.
    if (values.empty())
        return;
    // Each ID from nimbRefinedIDs that is missing from a non-empty list is appended. "refined"
    // gets 0, and the others get their parameter's default converted out of normalised form. An
    // empty list stays empty, so it still fails the count check.
    for (const auto& id : nimbRefinedIDs)
        if (! nimbHasValue (values, id))
        {
            auto* parameter = parameters.getParameter (id);
            const float value = id == "refined" || parameter == nullptr
                                    ? 0.0f
                                    : parameter->convertFrom0to1 (parameter->getDefaultValue());
            values.emplace_back (id, value);
        }
}
