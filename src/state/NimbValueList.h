#pragma once

#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

/** Parameter ID and value in the parameter's own units: the common currency
    of presets, snapshots and state. */
using NimbValueList = std::vector<std::pair<juce::String, float>>;

/** Appends one "PARAM" child (attributes "id" and "value") per entry. */
void nimbWriteValues (juce::XmlElement& parent, const NimbValueList& values);

/** True when the list has an entry with this ID. */
bool nimbHasValue (const NimbValueList& values, const juce::String& id);

/** Adds the attribute of each child of a list element to target, skipping
    keys already present (case-sensitive), until target holds limit entries. */
void nimbAddDistinct (const juce::XmlElement& list, const char* attribute, int limit, juce::StringArray& target);
