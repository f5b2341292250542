/*
 * Holds the browser's rows as plain data. rebuild turns the factory groups and recent files into
 * entries, filter copies the matching ones into the shown list and picks a selected row, and the
 * selection accessors index that shown list. Entries are matched by their key, "factory:" plus the
 * number or "user:" plus the path. Favourites and the memory of a selection across filters both
 * rely on that key.
 */
#include "NimbPresetList.h"

#include "../state/NimbFactoryPresets.h"

// Groups are checked in order and the first one listing the preset gives the name.
juce::String NimbPresetList::groupOf (int preset)
{
    for (const auto& group : nimbPresetGroups())
        if (std::find (group.indices.begin(), group.indices.end(), preset) != group.indices.end())
            return group.name;
    return "Factory";
}

namespace
{

NimbPresetList::Entry factoryEntry (int n)
{
    // n is used unchecked as an index into the factory presets, so it must be within range.
    const auto& preset = nimbFactoryPresets()[(size_t) n];
    NimbPresetList::Entry e;
    e.index = n;
    e.name = preset.name;
    // The category reads as group and mood, for example a group name, " / " and the family's mood.
    e.category = NimbPresetList::groupOf (n) + " / " + nimbPresetFamilies()[(size_t) preset.familyIndex].mood;
    e.description = nimbPresetDescription (n);
    // For example, preset 3 gets the key "factory:3".
    e.key = "factory:" + juce::String (n);
    return e;
}

NimbPresetList::Entry userEntry (const juce::String& path)
{
    NimbPresetList::Entry e;
    e.path = path;
    e.name = juce::File (path).getFileNameWithoutExtension();
    e.category = "User presets / Saved sound";
    e.description = "Your saved settings. Double-click or Load selected to hear this preset.";
    e.key = "user:" + path;
    return e;
}
} // namespace

juce::StringArray NimbPresetList::groupNames()
{
    juce::StringArray names;
    for (const auto& group : nimbPresetGroups())
        names.add (group.name);
    return names;
}

void NimbPresetList::rebuild (const juce::StringArray& recentFiles)
{
    entries.clear();
    // Factory entries follow group order and, within each group, the order of its indices.
    for (const auto& group : nimbPresetGroups())
        for (auto n : group.indices)
            entries.push_back (factoryEntry (n));
    for (const auto& path : recentFiles)
        entries.push_back (userEntry (path));
}

void NimbPresetList::filter (const juce::String& search, int categoryId, bool favouritesOnly,
                             const std::function<bool (const juce::String&)>& isFavourite)
{
    // The key is copied before filtered is cleared, because selection() points into filtered.
    const auto remembered = selection() != nullptr ? selection()->key : juce::String();
    const auto text = search.trim();
    const auto groups = groupNames();

    filtered.clear();
    for (const auto& e : entries)
    {
        if (favouritesOnly && !isFavourite (e.key))
            continue;
        if (categoryId == userPresets && !e.isUser())
            continue;
        // IDs from firstGroup up to below userPresets name a group. User entries never pass, and
        // factory entries pass only when groupOf matches that group's name.
        if (categoryId >= firstGroup && categoryId < userPresets &&
            (e.isUser() || groupOf (e.index) != groups[categoryId - firstGroup]))
            continue;
        // The trimmed text is searched in name, category and description joined together, so an
        // empty search keeps every entry.
        if (text.isNotEmpty() && !(e.name + " " + e.category + " " + e.description).containsIgnoreCase (text))
            continue;
        filtered.push_back (e);
    }

    // Defaults to row 0. The loop then moves it to the remembered key's row; if a key appears
    // twice, the last match wins.
    selected = filtered.empty() ? -1 : 0;
    for (size_t row = 0; row < filtered.size(); ++row)
        if (remembered.isNotEmpty() && filtered[row].key == remembered)
            selected = (int) row;
}

bool NimbPresetList::isLoaded (const Entry& e, int selectedPreset, const juce::String& currentFile) const
{
    // While a factory preset is selected, only matching indices count; user entries have -1 and
    // never match. Otherwise only a user entry whose path equals the current file does.
    return selectedPreset >= 0 ? e.index == selectedPreset : (e.isUser() && e.path == currentFile);
}

int NimbPresetList::loadedRow (int selectedPreset, const juce::String& currentFile) const
{
    for (size_t row = 0; row < filtered.size(); ++row)
        if (isLoaded (filtered[row], selectedPreset, currentFile))
            return (int) row;
    return -1;
}
