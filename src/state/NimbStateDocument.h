#pragma once

#include "NimbHistory.h"
#include "NimbPresetLibrary.h"
#include "NimbSoundAccess.h"

/** The host project state: a "NimbState" document (the parameter tree's own
    element) carrying the parameters, the preset identity, the recent files,
    the held audio, the listening settings, the favourites and the comparison
    slots, with the migrations that let older documents keep their sound.
    It owns no data: it reads and writes the services that do, inside one
    edit of the history so that nothing changes halfway through. */
class NimbStateDocument
{
public:
    NimbStateDocument (NimbSoundAccess& sound, NimbPresetLibrary& library, NimbHistory& history);

    /** The whole state as the host stores it. */
    void save (juce::MemoryBlock& destination);
    /** Applies a saved state. Anything that is not a Nimb state changes
        nothing; damaged or missing parts fall back to safe values. */
    void restore (const void* data, int sizeInBytes);

private:
    void writeSlots (juce::XmlElement& root);
    void restoreSlots (const juce::XmlElement& root);
    NimbHistory::Snapshot readSlot (const juce::XmlElement& slot) const;
    /** A saved value list, keeping only known parameters with finite values
        inside their range, the first entry for each winning. */
    NimbValueList readCheckedValues (const juce::XmlElement* list) const;
    void fillRefinedDefaults (NimbValueList& values) const;
    void migrateReference (NimbValueList& reference) const;
    void restoreListening (const juce::XmlElement& root);
    void migrateParameters (juce::ValueTree& tree) const;

    NimbSoundAccess& sound;
    NimbPresetLibrary& library;
    NimbHistory& history;
};
