// The editor's file dialogs: Load/Save preset and the scene export.
#include "NimbEditor.h"

namespace
{
juce::File documents()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace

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
    exportScene.setEnabled (false); // at once: a second click must not start a second export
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
                                   safe->showWarning (result.getErrorMessage());
                               safe->refresh();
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
            showWarning (result.getErrorMessage());
    }
    refresh();
}
