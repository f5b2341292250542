/*
 * Keeps which preset the live sound came from. Each user action (choosing a factory preset,
 * loading, saving or stepping) becomes parameter writes wrapped in history.recordedEdit, one undo
 * step each. Inside each edit, values are written through NimbSoundAccess, the identity is set,
 * and for loads the active slot's learned match is cleared. The lock guards the identity strings,
 * the recent list and the favourites, while factory is atomic so selectedPreset reads it without
 * locking. presetModified compares live values with the identity's reference, or with the factory
 * table for a factory preset.
 */
#include "NimbPresetLibrary.h"
#include "NimbPresetFile.h"

#include <cmath>

namespace
{
/** Freeze belongs to the performance, not to a factory preset: browsing the
    library while a moment is held plays that moment through each preset. */
bool factoryOwns (const juce::String& id) { return id != "freeze"; }
} // namespace

NimbPresetLibrary::NimbPresetLibrary (NimbSoundAccess& s, NimbHistory& h)
    : sound (s), history (h), libraryFile (NimbLibraryPreferences::file())
{
}

NimbValueList NimbPresetLibrary::presetValues (int index) const
{
    return nimbFactoryValues (index, sound.defaultValues());
}

void NimbPresetLibrary::writePresetValues (const NimbValueList& values, bool fromFactory)
{
    // Mix stays as the user set it under Mix Lock.
    const bool keepMix = history.mixLocked();
    // Factory presets skip freeze so held audio keeps playing through each one; user files write
    // every value, freeze included. Under Mix Lock, mix is skipped for both.
    for (const auto& [id, value] : values)
        if (! (keepMix && id == "mix") && (! fromFactory || factoryOwns (id)))
            sound.setValue (id, value);
}

void NimbPresetLibrary::resetActiveMatch()
{
    // A new sound makes the active slot's learned level match meaningless.
    sound.setLearnedMatch (history.side(), 0.0f);
    sound.restartMatch();
}

void NimbPresetLibrary::preset (int index)
{
    // Clamped once here so the written values and the stored identity name the same preset.
    index = nimbClampPresetIndex (index);
    history.recordedEdit ([&]
    {
        writePresetValues (presetValues (index), true);
        // A factory identity carries no reference, name or path; presetModified rebuilds its
        // reference from the table instead.
        setIdentity ({ {}, {}, {}, index });
        resetActiveMatch();
    });
}

juce::Result NimbPresetLibrary::loadPreset (const juce::File& file, bool remember)
{
    // Validation needs no lock: nothing is touched until the file is known good.
    NimbPresetFile::Contents contents;
    // On failure, read's message is returned as is; history, identity and recent files stay
    // untouched.
    if (auto result = NimbPresetFile::read (file, sound, contents); result.failed())
        return result;

    history.recordedEdit ([&]
    {
        writePresetValues (contents.values, false);
        // The file's values become the reference presetModified measures against; the name is the
        // file name without its extension.
        setIdentity ({ contents.values, file.getFileNameWithoutExtension(), file.getFullPathName(), -1 });
        if (remember)
            rememberPreset (file);
        // The file's held audio, or its absence, is passed to restoreFrozen within the same undo
        // step.
        sound.restoreFrozen (contents.frozen);
        resetActiveMatch();
    });
    return juce::Result::ok();
}

juce::Result NimbPresetLibrary::savePreset (const juce::File& file)
{
    // Values and clip are read before writing, so the saved file and the new reference hold the
    // same values.
    const auto values = sound.currentValues();
    const auto frozen = sound.frozenClip();
    // A failed write returns before the edit, leaving identity and recent files as they were.
    if (auto result = NimbPresetFile::write (file, values, frozen.get()); result.failed())
        return result;

    history.recordedEdit ([&]
    {
        // Saving is recorded as an edit too, so undo brings back the previous name and path.
        setIdentity ({ values, file.getFileNameWithoutExtension(), file.getFullPathName(), -1 });
        rememberPreset (file);
    });
    return juce::Result::ok();
}

juce::Result NimbPresetLibrary::stepPreset (int direction)
{
    if (direction == 0)
        return juce::Result::ok();

    const auto& order = nimbPresetMenuOrder();
    const int factoryCount = (int) order.size();
    const auto list = recentFiles();
    const auto loaded = identity();
    const int count = factoryCount + list.size();

    int position = -1;
    // std::find yields order.size() for a factory index absent from the menu order.
    if (loaded.factory >= 0)
        position = (int) (std::find (order.begin(), order.end(), loaded.factory) - order.begin());
    else if (const int k = list.indexOf (loaded.path); loaded.path.isNotEmpty() && k >= 0)
        position = factoryCount + k;

    const bool forwards = direction >= 1;
    // With F menu entries and 3 recent files, count is F+3. Forwards from the last recent file,
    // position F+2, gives (F+2+F+3+1) % (F+3) = 0, the first menu entry, and backwards from 0
    // gives count-1. With no position, forwards starts at 0 and backwards at the last entry.
    const int target = position < 0 || position >= count ? (forwards ? 0 : count - 1)
                                                         : (position + count + (forwards ? 1 : -1)) % count;
    if (target < factoryCount)
    {
        preset (order[(size_t) target]);
        return juce::Result::ok();
    }
    const auto path = list[target - factoryCount];
    if (! juce::File::isAbsolutePath (path)) // a damaged project could list anything
        return juce::Result::fail ("This is not a supported Veltra Nimb preset.");
    // Stepping loads a recent file without remembering it, so the list keeps its order while
    // browsing.
    return loadPreset (juce::File (path), false);
}

void NimbPresetLibrary::rememberPreset (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    const auto path = file.getFullPathName();
    // Case-sensitive removal followed by insertion at the front moves a reopened path to the top
    // instead of duplicating it; for example, [a, b, c] with b gives [b, a, c]. The loop then
    // drops entries beyond maximumRecentFiles.
    recent.removeString (path, false);
    recent.insert (0, path);
    while (recent.size() > maximumRecentFiles)
        recent.remove (recent.size() - 1);
}

juce::StringArray NimbPresetLibrary::recentFiles() const
{
    const juce::ScopedLock sl (lock);
    return recent;
}

void NimbPresetLibrary::setRecentFiles (const juce::StringArray& paths)
{
    const juce::ScopedLock sl (lock);
    recent = paths;
}

juce::String NimbPresetLibrary::currentPresetFile() const
{
    const juce::ScopedLock sl (lock);
    return presetPath;
}

juce::String NimbPresetLibrary::userPresetName() const
{
    const juce::ScopedLock sl (lock);
    return presetName;
}

bool NimbPresetLibrary::presetModified() const
{
    const auto loaded = identity();
    // A factory reference is rebuilt from the table on each call; a user reference is the values
    // stored at load or save.
    const auto reference = loaded.factory >= 0 ? presetValues (loaded.factory) : loaded.reference;
    for (const auto& [id, value] : reference)
        if ((loaded.factory < 0 || factoryOwns (id)) && std::abs (sound.parameterValue (id) - value) > 0.0002f)
            return true;
    return false;
}

juce::String NimbPresetLibrary::presetDisplayName() const
{
    const auto loaded = identity();
    // The index is clamped again before it indexes the table.
    juce::String name = loaded.factory >= 0 ? juce::String (nimbFactoryPresets()[(size_t) nimbClampPresetIndex (loaded.factory)].name)
                        : loaded.name.isNotEmpty() ? loaded.name
                                                   : juce::String ("Unsaved preset");
    if (presetModified())
        name << " *";
    return name;
}

NimbPresetIdentity NimbPresetLibrary::identity() const
{
    const juce::ScopedLock sl (lock);
    // factory is loaded under the lock together with the strings, and setIdentity stores all four
    // under the same lock, so they always come from one call.
    return { presetReference, presetName, presetPath, factory.load() };
}

void NimbPresetLibrary::setIdentity (const NimbPresetIdentity& loaded)
{
    const juce::ScopedLock sl (lock);
    presetReference = loaded.reference;
    presetName = loaded.name;
    presetPath = loaded.path;
    factory.store (loaded.factory);
}

void NimbPresetLibrary::loadLibraryPreferences()
{
    const juce::ScopedLock sl (lock);
    // The current scale is the starting value passed to read; whatever read leaves in it is
    // applied to the sound.
    float scale = sound.editorScale();
    NimbLibraryPreferences::read (libraryFile, scale, favourites, maximumFavourites);
    sound.setEditorScale (scale);
}

juce::Result NimbPresetLibrary::saveLibraryPreferences() const
{
    const juce::ScopedLock sl (lock);
    return NimbLibraryPreferences::write (libraryFile, sound.editorScale(), favourites);
}

bool NimbPresetLibrary::isFavourite (const juce::String& key) const
{
    const juce::ScopedLock sl (lock);
    return favourites.contains (key);
}

void NimbPresetLibrary::toggleFavourite (const juce::String& key)
{
    const juce::ScopedLock sl (lock);
    // Toggling a present key removes every copy of it; an absent key is appended.
    if (favourites.contains (key))
        favourites.removeString (key);
    else
        favourites.add (key);
}

juce::StringArray NimbPresetLibrary::favouriteKeys() const
{
    const juce::ScopedLock sl (lock);
    return favourites;
}

void NimbPresetLibrary::setFavourites (const juce::StringArray& keys)
{
    const juce::ScopedLock sl (lock);
    favourites = keys;
}
