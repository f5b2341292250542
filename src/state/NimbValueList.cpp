/*
 * Helpers over the ID/value list. They write it as PARAM children, test for an ID by a linear
 * scan, and collect distinct attribute strings from an element's children up to a cap.
 */
#include "NimbValueList.h"

#include <algorithm>

void nimbWriteValues (juce::XmlElement& parent, const NimbValueList& values)
{
    for (const auto& [id, value] : values)
    {
        auto* entry = parent.createNewChildElement ("PARAM");
        entry->setAttribute ("id", id);
        entry->setAttribute ("value", (double) value);
    }
}

bool nimbHasValue (const NimbValueList& values, const juce::String& id)
{
    return std::any_of (values.begin(), values.end(), [&id] (const auto& entry) { return entry.first == id; });
}

void nimbAddDistinct (const juce::XmlElement& list, const char* attribute, int limit, juce::StringArray& target)
{
    for (auto* entry : list.getChildIterator())
    {
        // The cap is checked before each add, so a limit of zero or less adds nothing.
        if (target.size() >= limit)
            return;
        target.addIfNotAlreadyThere (entry->getStringAttribute (attribute));
    }
}
