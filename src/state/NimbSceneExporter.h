#pragma once

#include "NimbSoundAccess.h"
#include "NimbStateDocument.h"

#include <functional>
#include <memory>
#include <optional>

/** "Export scene" as a running job: refusals, the private copy and the
    worker thread it renders on, and the result until someone shows it.
    Message thread. */
class NimbSceneExporter
{
public:
    /** Makes the private copy an export plays from a saved state (see
        NimbSceneExport::render); called on the message thread. */
    using CopyMaker = std::function<std::shared_ptr<juce::AudioProcessor> (const juce::MemoryBlock& state)>;

    NimbSceneExporter (NimbSoundAccess& sound, NimbStateDocument& document, CopyMaker makeCopy);
    /** Cancels a running export: no file, no call back. */
    ~NimbSceneExporter();

    /** Renders 20 s of the held scene into a 48 kHz 24-bit WAV on a worker
        thread, from a private copy of this instance. `onDone` runs once on
        the message thread, unless the export is cancelled by destruction;
        without `onDone` the result waits for `takeResult`. */
    void exportScene (const juce::File& target, std::function<void (juce::Result)> onDone = {});
    /** True from the start of an export until its result reaches the message
        thread; the export, not a window, owns this state. */
    bool running() const noexcept { return status->running; }
    /** The result of an export started without `onDone` that nobody has shown
        yet, handed over once: whichever editor is open (or opens next) shows
        it. */
    std::optional<juce::Result> takeResult();

private:
    NimbSoundAccess& sound;
    NimbStateDocument& document;
    CopyMaker makeCopy;
    std::unique_ptr<juce::Thread> worker;
    /** Shared with the pending result message, which may arrive after this
        instance is gone. */
    struct Status
    {
        bool running = false;
        std::optional<juce::Result> unshown;
    };
    std::shared_ptr<Status> status = std::make_shared<Status>();

    JUCE_DECLARE_NON_COPYABLE (NimbSceneExporter)
};
