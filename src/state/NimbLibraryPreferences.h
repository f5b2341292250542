#pragma once

#include <juce_core/juce_core.h>

/** The per-user library file: favourite presets and the interface scale,
    "Veltra Audio/Nimb/Library.xml" under the user's application-data folder. */
class NimbLibraryPreferences
{
public:
    /** Where the next processor looks for the file. */
    static juce::File file();

    /** Moves the application-data folder somewhere else (tests use a
        temporary folder so they never touch the user's own file). An empty
        File returns to the user's folder. */
    static void setApplicationDataFolder (const juce::File& folder);

    /** Reads the file: the scale (clamped; left as it is when not finite) and
        up to `limit` distinct keys added to favourites. A missing, oversized,
        unreadable or foreign file changes nothing. */
    static void read (const juce::File& source, float& scale, juce::StringArray& favourites, int limit);

    static juce::Result write (const juce::File& target, float scale, const juce::StringArray& favourites);

    static constexpr juce::int64 largestFile = 1048576;
};
