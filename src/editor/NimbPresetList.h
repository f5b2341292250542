#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The preset browser's contents without the window: the entries (factory
    presets in menu order, then the recent user files), the filter by search
    text, category and favourites, and the selection rules. */
class NimbPresetList
{
public:
    struct Entry
    {
        int index = -1;    ///< factory preset number, -1 for a user file
        juce::String path; ///< a user file's full path
        juce::String name;
        juce::String category;
        juce::String description;
        juce::String key; ///< the favourite key

        bool isUser() const noexcept { return index < 0; }
    };

    /** Category box IDs: all sounds, the six groups (2..7), user presets. */
    static constexpr int allSounds = 1;
    static constexpr int firstGroup = 2;
    static constexpr int userPresets = 20;

    /** Rebuilds the entries: every factory preset group by group, then one
        entry per recent file, most recent first. */
    void rebuild (const juce::StringArray& recentFiles);

    /** Keeps the entries that pass the favourites, category and search
        (name, category and description, ignoring case) tests, and selects
        the row that was selected before, else row 0, else none. */
    void filter (const juce::String& search, int categoryId, bool favouritesOnly,
                 const std::function<bool (const juce::String&)>& isFavourite);

    /** The first shown row that is the loaded preset, or -1. */
    int loadedRow (int selectedPreset, const juce::String& currentFile) const;
    bool isLoaded (const Entry& e, int selectedPreset, const juce::String& currentFile) const;

    const std::vector<Entry>& all() const noexcept { return entries; }
    const std::vector<Entry>& shown() const noexcept { return filtered; }
    int selectedRow() const noexcept { return selected; }
    void select (int row) noexcept { selected = row >= 0 && row < (int) filtered.size() ? row : -1; }
    const Entry* selection() const noexcept { return selected >= 0 ? &filtered[(size_t) selected] : nullptr; }

    /** The name of the group that lists a factory preset ("Factory" if none does). */
    static juce::String groupOf (int preset);

    /** The category box's items after "All sounds": the group names. */
    static juce::StringArray groupNames();

private:
    std::vector<Entry> entries, filtered;
    int selected = -1;
};
