// Starting a scene export: refusals, the state copy and the worker thread.
#include "../plugin/NimbProcessor.h"
#include "NimbExportWorker.h"
#include "NimbSceneExport.h"

void NimbProcessor::exportScene (const juce::File& target, std::function<void (juce::Result)> onDone)
{
    auto finish = [onDone] (const juce::Result& result)
    {
        if (onDone)
            onDone (result);
    };
    if (exportWorker != nullptr && exportWorker->isThreadRunning())
        return finish (juce::Result::fail ("A scene export is already running."));
    if (frozenClip() == nullptr)
        return finish (juce::Result::fail ("Capture a sound with Freeze before exporting."));

    juce::MemoryBlock state;
    getStateInformation (state);
    const double tempo = hostTempo.load();

    auto job = [state, tempo, target, onDone] (juce::Thread& thread)
    {
        const auto result = NimbSceneExport::render (state, tempo, target, thread);
        if (! result.has_value() || thread.threadShouldExit())
            return; // cancelled: no file, no call back
        juce::MessageManager::callAsync ([onDone, outcome = *result]
                                         {
                                             if (onDone)
                                                 onDone (outcome);
                                         });
    };
    exportWorker = std::make_unique<NimbExportWorker> (std::move (job));
    if (! exportWorker->startThread())
        finish (juce::Result::fail ("Could not start the scene export."));
}
