// The editor's file dialogs (presets, scene export), preset stepping, the
// preset bar, and the warning boxes that report what the processor refused.
#include "NimbEditor.h"

#include "text/NimbTooltips.h"

namespace
{
juce::File documents()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace

void NimbEditor::warn (const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Veltra Nimb", message);
}

void NimbEditor::exportFreeze()
{
    if (fileChooser != nullptr) // one dialog at a time
        return;
    fileChooser = std::make_unique<juce::FileChooser> ("Export frozen scene",
                                                       documents().getChildFile ("Nimb Scene.wav"), "*.wav");
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                       juce::FileBrowserComponent::warnAboutOverwriting;
    fileChooser->launchAsync (
        flags,
        [safe = juce::Component::SafePointer<NimbEditor> (this)] (const juce::FileChooser& chooser)
        {
            if (safe == nullptr)
                return;
            const auto file = chooser.getResult();
            safe->fileChooser.reset();
            if (file != juce::File())
                safe->startExport (file);
        });
}

void NimbEditor::startExport (const juce::File& file)
{
    exportRunning = true;
    exportScene.setButtonText ("Exporting...");
    processor.exportScene (file,
                           [safe = juce::Component::SafePointer<NimbEditor> (this)] (juce::Result result)
                           {
                               if (safe == nullptr)
                                   return;
                               safe->exportRunning = false;
                               safe->exportScene.setButtonText ("Export scene");
                               if (result.wasOk())
                                   juce::AlertWindow::showMessageBoxAsync (
                                       juce::MessageBoxIconType::InfoIcon, "Veltra Nimb",
                                       "Scene exported: 8 seconds held, then up to 12 seconds for the natural tail. "
                                       "The 20-second file may become quiet sooner.");
                               else
                                   warn (result.getErrorMessage());
                               safe->timerCallback();
                           });
}

void NimbEditor::choosePreset (bool save)
{
    if (fileChooser != nullptr) // one dialog at a time
        return;
    fileChooser = std::make_unique<juce::FileChooser> (
        save ? "Save Veltra Nimb preset" : "Load Veltra Nimb preset",
        save ? documents().getChildFile ("My Nimb.nimbpreset") : documents(), "*.nimbpreset");
    const auto flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::warnAboutOverwriting
                            : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    fileChooser->launchAsync (
        flags,
        [safe = juce::Component::SafePointer<NimbEditor> (this), save] (const juce::FileChooser& chooser)
        {
            if (safe == nullptr)
                return;
            const auto file = chooser.getResult();
            safe->fileChooser.reset();
            safe->finishPresetDialog (save, file);
        });
}

void NimbEditor::finishPresetDialog (bool save, const juce::File& file)
{
    if (file != juce::File())
    {
        const auto result = save ? processor.savePreset (file) : processor.loadPreset (file, true);
        if (result.failed())
            warn (result.getErrorMessage());
    }
    timerCallback();
}

void NimbEditor::stepPreset (int direction)
{
    const auto result = processor.stepPreset (direction);
    if (result.failed())
        warn (result.getErrorMessage());
    timerCallback();
}

void NimbEditor::refreshPresetBar()
{
    presetMenu.setButtonText (processor.presetDisplayName() + NimbPresetMenuButton::arrowSuffix());

    juce::String tip = "User preset. * indicates unsaved changes.";
    const auto index = processor.selectedPreset.load();
    if (index >= 0)
    {
        const auto n = nimbClampPresetIndex (index);
        tip = NimbPresetList::groupOf (n) + " / " + nimbFactoryPresets()[(size_t) n].family +
              ". Starting point; adjust to your recording.";
    }
    presetMenu.setTooltip (nimbTip (tip));
}
