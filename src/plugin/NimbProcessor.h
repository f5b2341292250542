#pragma once

#include "../engine/NimbCaptureStore.h"
#include "../engine/NimbEngine.h"
#include "../state/NimbLibraryPreferences.h"
#include "../state/NimbValueList.h"
#include "NimbAudition.h"
#include "NimbSettingsReader.h"
#include "../state/NimbFactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

/** The plug-in's audio processor: owns the parameters, the audition stage,
    the capture store and the engine, and publishes what the editor shows
    through atomics. */
class NimbProcessor : public juce::AudioProcessor,
                      private juce::AudioProcessorParameter::Listener
{
public:
    NimbProcessor();
    ~NimbProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    // Host callbacks
    const juce::String getName() const override { return "Veltra Nimb"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void reset() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The held audio, or null when nothing is held. Message thread. */
    NimbClipPtr frozenClip() const;
    /** Schedules a clip to become the held audio (resampled to the current rate). */
    void restoreFrozen (NimbClipPtr clip);

    /** A parameter's current value in its own units. */
    float parameterValue (const juce::String& id) const;

    juce::AudioProcessorValueTreeState parameters;

    // Published for the editor by the audio thread.
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> protectPeak { 0.0f };
    std::array<std::atomic<float>, 7> modulationTotals {};
    NimbAudition audition;
    std::atomic<float> interfaceScale { 1.0f };
    std::atomic<double> hostTempo { 120.0 };
    /** Flow 1 wave, Flow 2 wave, Follow level, then each route's output at its target. */
    std::array<std::atomic<float>, 6> modulationDisplay {};
    std::atomic<float> spaceDuckGain { 1.0f };

    juce::CriticalSection stateLock;
    std::atomic<int> comparisonSide { 0 };

    std::atomic<bool> frozenHeld { false };
    std::atomic<double> currentSampleRate { 0.0 };

    const NimbEngine& engine() const noexcept { return nimbEngine; }

    // --- Workflow, state and library -------------------------------------

    /** Everything a user would call "the sound": the unit of undo/redo and of
        the A/B slots. The clip is shared, never copied. */
    struct Snapshot
    {
        NimbValueList values;
        NimbValueList reference;
        NimbClipPtr frozen;
        juce::String name;
        juce::String path;
        int factory = -1;
        int side = 0;
    };

    /** Every ranged parameter's raw value, in parameter order. */
    NimbValueList currentValues() const;
    /** Writes one parameter in its own units inside a gesture of its own. */
    void setValue (const juce::String& id, float value);

    /** The live sound. Callers hold stateLock. */
    Snapshot capture() const;
    /** Equal lists, identity and side; clips count as equal when they are the
        same object or hold the same audio (a restored clip comes back from
        the engine as a new object). */
    static bool same (const Snapshot& a, const Snapshot& b);
    /** Records one undo step when the live sound differs from before. */
    void commitBefore (const Snapshot& before);
    void applySnapshot (const Snapshot& snapshot, bool keepMix);
    bool canUndo() const;
    bool canRedo() const;
    void undoEdit();
    void redoEdit();
    /** Side above 0 means B, otherwise A. */
    void selectComparison (int side);
    void copyComparison();
    /** 1 Repeat, 2 Gate, 3 Tremolo. */
    void setRhythmMode (int mode);
    /** The workflow part of the state document; callers hold stateLock. */
    void saveWorkflow (juce::XmlElement& root);
    void restoreWorkflow (juce::XmlElement& root);

    void loadLibraryPreferences();
    juce::Result saveLibraryPreferences() const;
    bool isFavourite (const juce::String& key) const;
    void toggleFavourite (const juce::String& key);
    juce::StringArray favouriteKeys() const;

    // Preset identity (guarded by stateLock except the atomic).
    std::atomic<int> selectedPreset { -1 };
    juce::String userPresetName;
    juce::String userPresetPath;
    NimbValueList presetReference;
    /** Full paths, most recent first, at most maximumRecentFiles. */
    juce::StringArray recentFiles;
    juce::StringArray favourites;
    std::atomic<bool> mixLocked { false };
    /** On while the program itself writes parameters, so its gestures are not recorded. */
    bool applyingChange = false;

    static constexpr int maximumUndoSteps = 100;
    static constexpr int maximumRecentFiles = 24;
    static constexpr int maximumFavourites = 1000;
    static constexpr int factoryPresetCount = 30;

    // --- Presets, factory library and export -----------------------------

    /** Factory preset `index`'s complete value list (clamped to the table),
        one entry per ranged parameter in parameter order. */
    NimbValueList presetValues (int index) const;
    /** Loads factory preset `index` (clamped) as one undo step; Freeze and,
        under Mix Lock, Mix stay as they are. */
    void preset (int index);
    /** Moves to the previous (direction below 1) or next entry of the menu
        order followed by the recent files, wrapping around; 0 does nothing. */
    juce::Result stepPreset (int direction);

    /** Loads a ".nimbpreset" file as one undo step; `remember` (the dialog
        path) puts it first in the recent files. A failure returns the exact
        message and changes nothing. */
    juce::Result loadPreset (const juce::File& file, bool remember);
    /** Writes the current sound as a version 8 file; on success it becomes
        the loaded user preset. */
    juce::Result savePreset (const juce::File& file);
    /** Puts the file first in the recent list (at most 24, no duplicates). */
    void rememberPreset (const juce::File& file);
    juce::StringArray recentPresetFiles() const;
    juce::String currentPresetFile() const;
    /** True when a live value differs from the loaded preset's by more than 0.0002. */
    bool presetModified() const;
    /** The loaded preset's name (or "Unsaved preset"), with " *" when modified. */
    juce::String presetDisplayName() const;

    /** Renders 20 s of the held scene into a 48 kHz 24-bit WAV on a worker
        thread, from a private copy of this instance. `onDone` runs once on
        the message thread, unless the export is cancelled by destruction;
        without `onDone` the result waits for `takeExportResult`. */
    void exportScene (const juce::File& target, std::function<void (juce::Result)> onDone = {});
    /** True from the start of an export until its result reaches the message
        thread; the export, not a window, owns this state. Message thread. */
    bool exportRunning() const noexcept { return exportStatus->running; }
    /** The result of an export started without `onDone` that nobody has shown
        yet, handed over once: whichever editor is open (or opens next) shows
        it. Message thread. */
    std::optional<juce::Result> takeExportResult();

private:
    void parameterValueChanged (int index, float value) override;
    void parameterGestureChanged (int index, bool starting) override;

    void processSplit (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void takeRestore();
    void copyInput (const juce::AudioBuffer<float>& buffer);
    void readHostPosition (double& bpm, double& ppq, bool& isPlaying);
    void publish (const juce::AudioBuffer<float>& buffer);

    void storeActiveSlot();
    void stepHistory (std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    Snapshot readSlot (const juce::XmlElement& slot) const;
    NimbValueList readCheckedValues (const juce::XmlElement* list) const;
    void fillRefinedDefaults (NimbValueList& values) const;
    void restoreLists (juce::XmlElement& root);
    void migrateReference();
    void restoreDisplayAttributes (const juce::XmlElement& root);
    void migrateParameters (juce::ValueTree& tree) const;

    std::array<Snapshot, 2> comparisons;
    std::vector<Snapshot> undoStack, redoStack;
    Snapshot gestureStart;
    /** Open gestures; atomic because a state restore on a host thread resets it. */
    std::atomic<int> gestureDepth { 0 };
    /** The open gesture began while stateLock was busy: it records no step. */
    std::atomic<bool> gestureLost { false };
    const juce::File libraryFile = NimbLibraryPreferences::file();

    int subBlockOffset = 0;
    int freezeParameterIndex = -1;
    NimbCaptureStore captureStore;
    /** The clip of the latest restore request; it stands for the held audio
        until the audio thread has applied that request. */
    NimbClipPtr restoredClip;
    std::uint64_t restoreRequested = 0; // guarded by stateLock
    std::atomic<std::uint64_t> restoreApplied { 0 };
    std::unique_ptr<juce::Thread> exportWorker;
    /** Shared with the pending result message, which may arrive after this
        instance is gone. */
    struct ExportStatus
    {
        bool running = false;
        std::optional<juce::Result> unshown;
    };
    std::shared_ptr<ExportStatus> exportStatus = std::make_shared<ExportStatus>();
    NimbEngine nimbEngine;
    NimbSettingsReader settingsReader { parameters };
    const std::atomic<float>* freezeValue = parameters.getRawParameterValue ("freeze");

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbProcessor)
};
