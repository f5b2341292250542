// The editor's file dialogs: Load/Save preset and the scene export.
#include "NimbEditor.h"

namespace
{
juce::File documents()
{
    // The default folder for every chooser in this file.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace

void NimbEditor::exportFreeze()
{
    // Any open chooser blocks a new one. The member is cleared in the callback once a result
    // arrives.
    if (fileChooser != nullptr) // one dialog at a time
        return;
    fileChooser = std::make_unique<juce::FileChooser> ("Export frozen scene",
                                                       documents().getChildFile ("Nimb Scene.wav"), "*.wav");
    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                       juce::FileBrowserComponent::warnAboutOverwriting;
    fileChooser->launchAsync (
        chooserFlags,
        [safe = juce::Component::SafePointer<NimbEditor> (this)] (const juce::FileChooser& chooser)
        {
            // The SafePointer becomes null if the editor is deleted while the dialog is open, and
            // the callback then does nothing.
            if (safe == nullptr)
                return;
            const auto file = chooser.getResult();
            safe->fileChooser.reset();
            // A cancelled dialog returns an empty File, so no export starts.
            if (file != juce::File())
                safe->startExport (file);
        });
}

void NimbEditor::startExport (const juce::File& file)
{
    processor.exportScene (file); // the result comes back through refreshExport
    refreshExport();
}

void NimbEditor::refreshExport()
{
    const auto held = heldClip != nullptr && heldClip->length > 0;
    const auto running = processor.exportRunning();
    // Enabled only while a clip is held and no export is running; the label also shows progress.
    exportScene.setEnabled (held && !running);
    exportScene.setButtonText (running ? "Exporting..." : "Export scene");

    // takeExportResult hands over a finished result, and each call either reports it or returns
    // quietly when there is none.
    const auto result = processor.takeExportResult();
    if (!result.has_value())
        return;
    if (result->failed())
        return showWarning (result->getErrorMessage());
    const juce::String done ("Scene exported: 8 seconds held, then up to 12 seconds for the natural tail. The "
                             "20-second file may become quiet sooner.");
    // A notice handler, when set, takes the message; otherwise a standard alert box shows it.
    if (noticeHandler != nullptr)
        noticeHandler (done);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Veltra Nimb", done);
}

void NimbEditor::choosePreset (bool save)
{
    if (fileChooser != nullptr) // one dialog at a time
        return;
    fileChooser = std::make_unique<juce::FileChooser> (
        save ? "Save Veltra Nimb preset" : "Load Veltra Nimb preset",
        save ? documents().getChildFile ("My Nimb.nimbpreset") : documents(), "*.nimbpreset");
    const auto chooserFlags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::warnAboutOverwriting
                            : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    fileChooser->launchAsync (
        chooserFlags,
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
        // The second argument of loadPreset is passed as true for loads from this dialog.
        const auto result = save ? processor.savePreset (file) : processor.loadPreset (file, true);
        if (result.failed())
            showWarning (result.getErrorMessage());
    }
    // Runs even when the dialog was cancelled, so the displays are brought up to date either way.
    refresh();
}
