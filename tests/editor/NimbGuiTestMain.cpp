// The GUI tests' own main: JUCE's GUI layer is started once, and only when
// tests actually run (listing them at build time needs no display).
#include "NimbWindowManagerAtoms.h"
#include "state/NimbLibraryPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
class GuiEnvironment : public ::testing::Environment
{
public:
    // Editors save the interface size into the user's library file; the
    // tests keep theirs in a temporary folder.
    void SetUp() override
    {
        // Some tests open real windows on the virtual display.
        atoms = std::make_unique<NimbWindowManagerAtoms>();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        folder.getFile().createDirectory();
        NimbLibraryPreferences::setApplicationDataFolder (folder.getFile());
    }

    void TearDown() override
    {
        NimbLibraryPreferences::setApplicationDataFolder ({});
        folder.getFile().deleteRecursively();
        gui.reset();
        atoms.reset();
    }

private:
    std::unique_ptr<NimbWindowManagerAtoms> atoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    juce::TemporaryFile folder;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new GuiEnvironment());
    return RUN_ALL_TESTS();
}
