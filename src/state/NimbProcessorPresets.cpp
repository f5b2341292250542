// The processor's preset operations: the factory library, preset files, the
// recent-files list and the name shown for the current sound.
#include "../plugin/NimbProcessor.h"
#include "NimbPresetFile.h"

#include <cmath>
#include <utility>

namespace
{
/** Freeze belongs to the performance, not to a factory preset: browsing the
    library while a moment is held plays that moment through each preset. */
bool factoryOwns (const juce::String& id) { return id != "freeze"; }

/** Writes a preset's values, leaving Mix alone under Mix Lock. */
void writePresetValues (NimbProcessor& processor, const NimbValueList& values, bool factory)
{
    // Factory writes skip freeze so held audio plays through each preset, while file writes
    // include it. Under Mix Lock, mix is skipped for both.
    const bool keepMix = processor.mixLocked.load();
    for (const auto& [id, value] : values)
        if (! (keepMix && id == "mix") && (! factory || factoryOwns (id)))
            processor.setValue (id, value);
}

/** A new sound makes the active slot's learned level match meaningless. */
void resetActiveMatch (NimbProcessor& processor)
{
    // Uses slot 1 when comparisonSide is positive and slot 0 otherwise; that slot's learned level
    // is zeroed and the match generation advanced.
    processor.audition.learned[processor.comparisonSide.load() > 0 ? 1 : 0].store (0.0f);
    ++processor.audition.matchGeneration;
}
} // namespace

NimbValueList NimbProcessor::presetValues (int index) const
{
    // Each default is converted from normalised 0..1 into the parameter's own units and listed in
    // getParameters order; non-ranged parameters are left out.
    NimbValueList defaults;
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            defaults.emplace_back (ranged->paramID, ranged->convertFrom0to1 (ranged->getDefaultValue()));
    return nimbFactoryValues (index, std::move (defaults));
}

juce::Result NimbProcessor::loadPreset (const juce::File& file, bool remember)
{
    // Validation needs no lock: nothing is touched until the file is known good.
    NimbPresetFile::Contents contents;
    // On failure, read's message is returned before the lock is taken, with nothing changed.
    if (auto result = NimbPresetFile::read (file, *this, contents); result.failed())
        return result;

    const juce::ScopedLock sl (stateLock);
    // The state captured here, before any write, goes to commitBefore once everything is set, so
    // the whole load is committed against this snapshot.
    const auto before = capture();
    // The previous applyingChange is restored at the end rather than cleared, so a call made while
    // it was already set leaves it set.
    const bool wasApplying = std::exchange (applyingChange, true);
    writePresetValues (*this, contents.values, false);
    // The file's values become the reference that presetModified compares live values against.
    presetReference = contents.values;
    userPresetName = file.getFileNameWithoutExtension();
    userPresetPath = file.getFullPathName();
    // -1 marks a user file, so the display name and the modified check use userPresetName and
    // presetReference.
    selectedPreset.store (-1);
    if (remember)
        rememberPreset (file);
    restoreFrozen (contents.frozen);
    resetActiveMatch (*this);
    commitBefore (before);
    applyingChange = wasApplying;
    return juce::Result::ok();
}

juce::Result NimbProcessor::savePreset (const juce::File& file)
{
    // Values and clip are taken before the write, so the saved file and the new reference hold the
    // same values.
    const auto values = currentValues();
    const auto frozen = frozenClip();
    // A failed write returns before any state or undo step changes.
    if (auto result = NimbPresetFile::write (file, values, frozen.get()); result.failed())
        return result;

    const juce::ScopedLock sl (stateLock);
    const auto before = capture();
    userPresetName = file.getFileNameWithoutExtension();
    userPresetPath = file.getFullPathName();
    presetReference = values;
    selectedPreset.store (-1);
    rememberPreset (file);
    commitBefore (before);
    return juce::Result::ok();
}

void NimbProcessor::rememberPreset (const juce::File& file)
{
    // juce::CriticalSection is re-entrant, so loadPreset and savePreset can call this while
    // already holding stateLock.
    const juce::ScopedLock sl (stateLock);
    const auto path = file.getFullPathName();
    // Case-sensitive removal then insertion at the front moves a reopened path to the top, so [a,
    // b, c] with b gives [b, a, c]; entries past maximumRecentFiles drop off the end.
    recentFiles.removeString (path, false);
    recentFiles.insert (0, path);
    while (recentFiles.size() > maximumRecentFiles)
        recentFiles.remove (recentFiles.size() - 1);
}

juce::StringArray NimbProcessor::recentPresetFiles() const
{
    const juce::ScopedLock sl (stateLock);
    return recentFiles;
}

juce::String NimbProcessor::currentPresetFile() const
{
    const juce::ScopedLock sl (stateLock);
    return userPresetPath;
}

bool NimbProcessor::presetModified() const
{
    const juce::ScopedLock sl (stateLock);
    const int factory = selectedPreset.load();
    // A factory reference is rebuilt from the table; a user reference is the values stored at load
    // or save.
    const auto reference = factory >= 0 ? presetValues (factory) : presetReference;
    for (const auto& [id, value] : reference)
        if ((factory < 0 || factoryOwns (id)) && std::abs (parameterValue (id) - value) > 0.0002f)
            return true;
    return false;
}

juce::String NimbProcessor::presetDisplayName() const
{
    const juce::ScopedLock sl (stateLock);
    const int factory = selectedPreset.load();
    juce::String name = factory >= 0 ? juce::String (nimbFactoryPresets()[(size_t) nimbClampPresetIndex (factory)].name)
                        : userPresetName.isNotEmpty() ? userPresetName
                                                      : juce::String ("Unsaved preset");
    // presetModified locks stateLock again, which the re-entrant lock allows.
    if (presetModified())
        name << " *";
    return name;
}

void NimbProcessor::preset (int index)
{
    const juce::ScopedLock sl (stateLock);
    const auto before = capture();
    const bool wasApplying = std::exchange (applyingChange, true);
    // The user file details are cleared so the identity rests on the factory index alone.
    userPresetName.clear();
    userPresetPath.clear();
    presetReference.clear();
    // Clamped before use, so the written values and selectedPreset name the same entry.
    index = nimbClampPresetIndex (index);
    writePresetValues (*this, presetValues (index), true);
    selectedPreset.store (index);
    resetActiveMatch (*this);
    commitBefore (before);
    applyingChange = wasApplying;
}

juce::Result NimbProcessor::stepPreset (int direction)
{
    if (direction == 0)
        return juce::Result::ok();

    const juce::ScopedLock sl (stateLock);
    const auto& order = nimbPresetMenuOrder();
    const int factoryCount = (int) order.size();
    // Positions and the target path are read from this copy of the list, taken under the lock.
    const auto recent = recentFiles;
    const int count = factoryCount + recent.size();

    int position = -1;
    // std::find gives factoryCount for an index absent from the menu order.
    if (const int factory = selectedPreset.load(); factory >= 0)
        position = (int) (std::find (order.begin(), order.end(), factory) - order.begin());
    else if (const int k = recent.indexOf (userPresetPath); userPresetPath.isNotEmpty() && k >= 0)
        position = factoryCount + k;

    const bool forwards = direction >= 1;
    // The step wraps: forwards from the last entry gives (count-1+count+1) % count = 0, and
    // backwards from 0 gives count-1. With no position, forwards starts at 0 and backwards at the
    // last entry.
    const int target = position < 0 || position >= count ? (forwards ? 0 : count - 1)
                                                         : (position + count + (forwards ? 1 : -1)) % count;
    if (target < factoryCount)
    {
        // preset locks stateLock again while this call holds it, which the re-entrant lock allows.
        preset (order[(size_t) target]);
        return juce::Result::ok();
    }
    const auto path = recent[target - factoryCount];
    if (! juce::File::isAbsolutePath (path)) // a damaged project could list anything
        return juce::Result::fail ("This is not a supported Veltra Nimb preset.");
    // Recent files are loaded without remembering, so stepping does not reorder the list.
    return loadPreset (juce::File (path), false);
}
