#include "NimbSceneExporter.h"
#include "NimbExportWorker.h"
#include "NimbSceneExport.h"

NimbSceneExporter::NimbSceneExporter (NimbSoundAccess& s, NimbStateDocument& d, CopyMaker maker)
    : sound (s), document (d), makeCopy (std::move (maker))
{
}

NimbSceneExporter::~NimbSceneExporter()
{
    if (worker != nullptr)
    {
        worker->stopThread (-1);
        worker.reset();
    }
}

void NimbSceneExporter::exportScene (const juce::File& target, std::function<void (juce::Result)> onDone)
{
    // A result goes to the caller's callback or, without one, waits for an editor.
    auto deliver = [onDone, shared = status] (const juce::Result& result)
    {
        shared->running = false;
        if (onDone)
            onDone (result);
        else
            shared->unshown = result;
    };
    if (status->running || (worker != nullptr && worker->isThreadRunning()))
    {
        const auto refusal = juce::Result::fail ("A scene export is already running.");
        if (onDone)
            onDone (refusal);
        else
            status->unshown = refusal;
        return;
    }
    if (sound.frozenClip() == nullptr)
        return deliver (juce::Result::fail ("Capture a sound with Freeze before exporting."));

    juce::MemoryBlock state;
    document.save (state);
    const double tempo = sound.listening().hostTempo;
    std::shared_ptr<juce::AudioProcessor> copy = makeCopy (state);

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
    status->running = true;
    worker = std::make_unique<NimbExportWorker> (std::move (job));
    if (! worker->startThread())
        deliver (juce::Result::fail ("Could not start the scene export."));
}

std::optional<juce::Result> NimbSceneExporter::takeResult()
{
    return std::exchange (status->unshown, std::nullopt);
}
