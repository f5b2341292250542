// Starting a scene export: refusals, the state copy and the worker thread.
#include "../plugin/NimbProcessor.h"
#include "NimbExportWorker.h"
#include "NimbSceneExport.h"

void NimbProcessor::exportScene (const juce::File& target, std::function<void (juce::Result)> onDone)
{
    // A result goes to the caller's callback or, without one, waits for an editor.
    auto deliver = [onDone, status = exportStatus] (const juce::Result& result)
    {
        status->running = false;
        if (onDone)
            onDone (result);
        else
            status->unshown = result;
    };
    if (exportStatus->running || (exportWorker != nullptr && exportWorker->isThreadRunning()))
    {
        const auto refusal = juce::Result::fail ("A scene export is already running.");
        if (onDone)
            onDone (refusal);
        else
            exportStatus->unshown = refusal;
        return;
    }
    if (frozenClip() == nullptr)
        return deliver (juce::Result::fail ("Capture a sound with Freeze before exporting."));

    juce::MemoryBlock state;
    getStateInformation (state);
    const double tempo = hostTempo.load();
    std::shared_ptr<NimbProcessor> copy = NimbSceneExport::makeCopy (state);

    // The copy is made here, on the message thread, and always released
    // there: with the result message once rendered, or with the worker (which
    // this thread destroys) when the export was cancelled.
    auto job = [copy, tempo, target, deliver] (juce::Thread& thread) mutable
    {
        const auto result = NimbSceneExport::render (*copy, tempo, target, thread);
        if (! result.has_value() || thread.threadShouldExit())
            return; // cancelled: no file, no call back
        juce::MessageManager::callAsync ([deliver, outcome = *result, done = std::move (copy)] { deliver (outcome); });
    };
    exportStatus->running = true;
    exportWorker = std::make_unique<NimbExportWorker> (std::move (job));
    if (! exportWorker->startThread())
        deliver (juce::Result::fail ("Could not start the scene export."));
}

std::optional<juce::Result> NimbProcessor::takeExportResult()
{
    return std::exchange (exportStatus->unshown, std::nullopt);
}
