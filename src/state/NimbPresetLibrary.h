#pragma once

#include "NimbFactoryPresets.h"
#include "NimbHistory.h"
#include "NimbLibraryPreferences.h"
#include "NimbPresetIdentity.h"
#include "NimbSoundAccess.h"

#include <atomic>

/** The presets as the user meets them: the factory library, user preset
    files, stepping through both, the loaded preset's identity, the recent
    files, and the favourites kept in the per-user library file. Loads are
    edits of the history, one undo step each. Its own lock guards its lists
    and the identity; it never holds that lock while writing parameters. */
class NimbPresetLibrary : public NimbIdentityHolder
{
public:
    NimbPresetLibrary (NimbSoundAccess& sound, NimbHistory& history);

    static constexpr int maximumRecentFiles = 24;
    static constexpr int maximumFavourites = 1000;
    static constexpr int factoryPresetCount = 30;

    /** Factory preset `index`'s complete value list (clamped to the table),
        one entry per ranged parameter in parameter order. */
    NimbValueList presetValues (int index) const;
    /** Loads factory preset `index` (clamped) as one undo step; Freeze and,
        under Mix Lock, Mix stay as they are. */
    void preset (int index);
    /** Moves to the previous (direction below 1) or next entry of the menu
        order followed by the recent files, wrapping around; 0 does nothing. */
    juce::Result stepPreset (int direction);

    /** Loads a ".nimbpreset" file as one undo step; `remember` (the dialog
        path) puts it first in the recent files. A failure returns the exact
        message and changes nothing. */
    juce::Result loadPreset (const juce::File& file, bool remember);
    /** Writes the current sound as a version 8 file; on success it becomes
        the loaded user preset. */
    juce::Result savePreset (const juce::File& file);
    /** Puts the file first in the recent list (at most 24, no duplicates). */
    void rememberPreset (const juce::File& file);

    /** Full paths, most recent first, at most maximumRecentFiles. */
    juce::StringArray recentFiles() const;
    void setRecentFiles (const juce::StringArray& paths);
    /** The factory preset loaded, or -1. Any thread. */
    int selectedPreset() const noexcept { return factory.load(); }
    /** The loaded user preset's file, or empty. */
    juce::String currentPresetFile() const;
    /** The loaded user preset's name, or empty. */
    juce::String userPresetName() const;
    /** True when a live value differs from the loaded preset's by more than 0.0002. */
    bool presetModified() const;
    /** The loaded preset's name (or "Unsaved preset"), with " *" when modified. */
    juce::String presetDisplayName() const;

    NimbPresetIdentity identity() const override;
    void setIdentity (const NimbPresetIdentity& identity) override;

    /** Reads the favourites and the interface scale from the library file. */
    void loadLibraryPreferences();
    juce::Result saveLibraryPreferences() const;
    bool isFavourite (const juce::String& key) const;
    void toggleFavourite (const juce::String& key);
    juce::StringArray favouriteKeys() const;
    void setFavourites (const juce::StringArray& keys);

private:
    void writePresetValues (const NimbValueList& values, bool fromFactory);
    void resetActiveMatch();

    NimbSoundAccess& sound;
    NimbHistory& history;
    const juce::File libraryFile;

    juce::CriticalSection lock;
    std::atomic<int> factory { -1 };
    juce::String presetName;
    juce::String presetPath;
    NimbValueList presetReference;
    juce::StringArray recent;
    juce::StringArray favourites;

    JUCE_DECLARE_NON_COPYABLE (NimbPresetLibrary)
};
