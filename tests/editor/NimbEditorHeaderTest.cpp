/*
 * Tests the plugin window's header against a live processor. Undo and redo follow the processor's
 * history, the A/B and mix-lock buttons mirror processor state, and the chosen interface size is
 * written to the library preferences. Other tests cover the preset arrows, the preset bar's text
 * and tooltip, and long-name fitting. Each test builds a fresh processor and editor and drives
 * controls through their click handlers or synchronous combo-box notifications. It calls
 * timerCallback wherever the editor only picks up processor changes on its tick.
 */
#include "NimbEditorTestHelpers.h"

#include "editor/NimbFonts.h"
#include "helpers/NimbTempFolder.h"
#include "state/NimbLibraryPreferences.h"

namespace
{
// Brackets the change in begin and end gesture calls, as a host does, so it counts as one user
// edit. The parameter pointer is used unchecked, so the id must name an existing parameter.
void gesture (NimbProcessor& processor, const juce::String& id, float normalised)
{
    auto* parameter = processor.parameters().getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}
} // namespace

// Undo and Redo are enabled by what the processor can do, act on the
// processor, and the editor shows the result at once.
TEST (NimbEditorHeader, UndoRedoFollowTheProcessor)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    auto* undo = findChild<juce::Button> (editor, "undo");
    auto* redo = findChild<juce::Button> (editor, "redo");
    ASSERT_TRUE (undo != nullptr && redo != nullptr);
    EXPECT_FALSE (undo->isEnabled());

    const auto before = processor.parameterValue ("tone");
    gesture (processor, "tone", 0.9f);
    // The undo button is refreshed on the tick, not when the parameter changes, so it stays
    // disabled until this call.
    editor.timerCallback();
    EXPECT_TRUE (undo->isEnabled());
    EXPECT_FALSE (redo->isEnabled());

    // Unlike a parameter change, an undo made through the button updates both buttons without a
    // tick.
    click (editor, "undo");
    EXPECT_FLOAT_EQ (processor.parameterValue ("tone"), before);
    EXPECT_FALSE (undo->isEnabled());
    EXPECT_TRUE (redo->isEnabled());
    click (editor, "redo");
    // A tolerance is used here, while the undo check above compares exactly.
    EXPECT_NEAR (processor.parameterValue ("tone"), 0.9f, 1.0e-4f);
}

TEST (NimbEditorHeader, ComparisonAndMixLockButtons)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    click (editor, "compareB");
    EXPECT_EQ (processor.comparisonSide(), 1);
    EXPECT_TRUE (findChild<juce::Button> (editor, "compareB")->getToggleState());
    EXPECT_FALSE (findChild<juce::Button> (editor, "compareA")->getToggleState());
    // The copy label reads from the active side to the other, so it flips with each selection.
    EXPECT_EQ (findChild<juce::Button> (editor, "copyAB")->getButtonText(), "B > A");

    click (editor, "compareA");
    EXPECT_EQ (processor.comparisonSide(), 0);
    EXPECT_EQ (findChild<juce::Button> (editor, "copyAB")->getButtonText(), "A > B");

    click (editor, "mixLock");
    EXPECT_TRUE (processor.mixLocked());
    EXPECT_TRUE (findChild<juce::Button> (editor, "mixLock")->getToggleState());
    click (editor, "mixLock");
    EXPECT_FALSE (processor.mixLocked());
}

// The interface size is saved as the user's default; when that fails the
// user is told and the new size still applies.
TEST (NimbEditorHeader, InterfaceSizeIsSavedAsTheDefault)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    juce::StringArray warnings;
    editor.warningHandler = [&] (const juce::String& m) { warnings.add (m); };

    // Id 150 stands for 150 %, stored as 1.5. Synchronous notification makes the save happen
    // before the read below.
    findChild<juce::ComboBox> (editor, "interfaceScale")->setSelectedId (150, juce::sendNotificationSync);
    float stored = 0.0f;
    juce::StringArray favourites;
    NimbLibraryPreferences::read (NimbLibraryPreferences::file(), stored, favourites, 10);
    EXPECT_FLOAT_EQ (stored, 1.5f);
    EXPECT_TRUE (warnings.isEmpty());
}

TEST (NimbEditorHeader, FailedSaveWarnsAndKeepsTheSize)
{
    // This is the application data folder in use now, saved so it can be put back after the test.
    const auto usual = NimbLibraryPreferences::file().getParentDirectory().getParentDirectory().getParentDirectory();
    const juce::TemporaryFile blocker; // a plain file where the folder should be
    ASSERT_TRUE (blocker.getFile().replaceWithText ("not a folder"));
    // Pointing the data folder at a plain file makes the preferences save fail.
    NimbLibraryPreferences::setApplicationDataFolder (blocker.getFile());

    NimbProcessor processor;
    NimbEditor editor (processor);
    juce::StringArray warnings;
    editor.warningHandler = [&] (const juce::String& m) { warnings.add (m); };
    findChild<juce::ComboBox> (editor, "interfaceScale")->setSelectedId (85, juce::sendNotificationSync);
    // The folder is restored before any check, so later tests write to the usual place.
    NimbLibraryPreferences::setApplicationDataFolder (usual);

    EXPECT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].isNotEmpty());
    // A width of 952 at 0.85 fits a design width of 1120, since 1120 × 0.85 = 952. The size
    // applies even though the save failed.
    EXPECT_EQ (editor.getWidth(), 952);
    EXPECT_FLOAT_EQ (processor.interfaceScale().load(), 0.85f);
}

// The preset bar steps through the menu order and shows the loaded preset's
// name and its group in the tooltip.
TEST (NimbEditorHeader, PresetArrowsStepAndTheBarShowsThePreset)
{
    NimbProcessor processor;
    NimbEditor editor (processor);
    auto* menu = findChild<juce::Button> (editor, "presetMenu");
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (menu->getButtonText().startsWith (processor.presetDisplayName()));
    // The bar text is the preset name followed by three spaces and a down arrow.
    EXPECT_TRUE (menu->getButtonText().endsWith (juce::String::fromUTF8 ("   ▾")));

    click (editor, "nextPreset");
    ASSERT_GE (processor.selectedPreset(), 0);
    EXPECT_EQ (menu->getButtonText(), processor.presetDisplayName() + juce::String::fromUTF8 ("   ▾"));
    EXPECT_TRUE (menu->getTooltip().contains ("Starting point; adjust to your recording.")) << menu->getTooltip();
    // The tooltip carries a second line after the English one.
    EXPECT_TRUE (menu->getTooltip().contains ("\n")) << "with its Chinese line";

    const auto first = processor.selectedPreset();
    click (editor, "nextPreset");
    // Next then previous must return to the same index, so the arrows step through one shared
    // order.
    click (editor, "previousPreset");
    EXPECT_EQ (processor.selectedPreset(), first);
}

// A long preset name gives way to an ellipsis; the unsaved mark after it
// always shows, at every interface size.
TEST (NimbEditorHeader, UnsavedMarkSurvivesALongName)
{
    NimbTempFolder folder;
    NimbProcessor processor;
    ASSERT_TRUE (processor.savePreset (folder / "Late night Rhodes for the long drive home.nimbpreset").wasOk());
    NimbEditor editor (processor);
    auto* menu = findChild<NimbPresetMenuButton> (editor, "presetMenu");
    ASSERT_NE (menu, nullptr);
    // The shown name is fitted on the tick, so it is read only afterwards.
    editor.timerCallback();
    const auto clean = menu->shownName();
    EXPECT_TRUE (clean.startsWith ("Late night")) << clean;
    EXPECT_TRUE (clean.endsWith (juce::String::fromUTF8 ("…"))) << clean;

    // Moving a parameter away from the saved preset is what makes the unsaved mark appear.
    gesture (processor, "tone", 0.9f);
    for (auto scale : { 0.85f, 1.0f, 1.5f })
    {
        editor.setInterfaceScale (scale);
        editor.timerCallback();
        const auto shown = menu->shownName();
        EXPECT_TRUE (shown.startsWith ("Late night")) << shown;
        EXPECT_TRUE (shown.endsWith (juce::String::fromUTF8 ("… *"))) << shown;
    }

    // A short name needs no ellipsis and keeps its mark as it is.
    const auto font = NimbFonts::lyrical (14.0f);
    EXPECT_EQ (NimbPresetMenuButton::fitName ("Glass *", font, 150.0f), "Glass *");
    // With only one unit of width, the whole name gives way and just the ellipsis and mark remain.
    EXPECT_EQ (NimbPresetMenuButton::fitName ("Glass *", font, 1.0f), juce::String::fromUTF8 ("… *"));
}
