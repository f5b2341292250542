// The editor's file dialogs (scene export) and the warning boxes that report
// what the processor refused.
#include "NimbEditor.h"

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
