// The processor's side of the library file: favourites and the interface
// scale belong to the user, not to one project.
#include "../plugin/NimbProcessor.h"
#include "NimbLibraryPreferences.h"

// Reads the library file into the favourites and the scale while holding stateLock. The current
// scale is passed in as the fallback, so a missing or unreadable file leaves it as it was.
void NimbProcessor::loadLibraryPreferences()
{
    const juce::ScopedLock sl (stateLock);
    float scale = interfaceScale.load();
    NimbLibraryPreferences::read (libraryFile, scale, favourites, maximumFavourites);
    interfaceScale.store (scale);
}

juce::Result NimbProcessor::saveLibraryPreferences() const
{
    const juce::ScopedLock sl (stateLock);
    return NimbLibraryPreferences::write (libraryFile, interfaceScale.load(), favourites);
}

bool NimbProcessor::isFavourite (const juce::String& key) const
{
    const juce::ScopedLock sl (stateLock);
    return favourites.contains (key);
}

// This changes only the in-memory list; the file is not touched until saveLibraryPreferences runs.
void NimbProcessor::toggleFavourite (const juce::String& key)
{
    const juce::ScopedLock sl (stateLock);
    if (favourites.contains (key))
        favourites.removeString (key);
    else
        favourites.add (key);
}

juce::StringArray NimbProcessor::favouriteKeys() const
{
    const juce::ScopedLock sl (stateLock);
    // Returns a copy made under the lock, so callers can iterate it without holding stateLock.
    return favourites;
}
