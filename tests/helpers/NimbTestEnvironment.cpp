#include "state/NimbLibraryPreferences.h"

// Every processor the tests create reads and writes its library file in a
// private temporary folder, never in the user's own application data.
namespace
{
struct PrivateLibraryFolder
{
    PrivateLibraryFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("nimb-tests-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                    + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
        NimbLibraryPreferences::setApplicationDataFolder (folder);
    }
    ~PrivateLibraryFolder() { folder.deleteRecursively(); }
    juce::File folder;
};

const PrivateLibraryFolder privateFolder;
} // namespace
