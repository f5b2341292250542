#pragma once

#include "../engine/NimbCaptureStore.h"
#include "../engine/NimbEngine.h"
#include "../state/NimbHistory.h"
#include "../state/NimbPresetLibrary.h"
#include "../state/NimbSceneExporter.h"
#include "../state/NimbSoundAccess.h"
#include "../state/NimbStateDocument.h"
#include "NimbAudition.h"
#include "NimbSettingsReader.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

/** The plug-in's audio processor. It answers the host, splits long blocks,
    runs the engine and the audition stage, publishes what the editor shows
    through atomics, and owns the state services (history, preset library,
    state document, scene export), which reach it only as NimbSoundAccess. */
class NimbProcessor : public juce::AudioProcessor,
                      public NimbSoundAccess,
                      private juce::AudioProcessorParameter::Listener
{
public:
    NimbProcessor();
    ~NimbProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    /** The private copy a scene export plays: this state, wet solo, prepared
        at the export's rate. Made on the message thread, and destroyed there
        too: its parameter tree owns a timer, which JUCE requires to be
        created and destroyed on the message thread. */
    static std::unique_ptr<NimbProcessor> makeSceneCopy (const juce::MemoryBlock& state);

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
    void getStateInformation (juce::MemoryBlock& destination) override { document.save (destination); }
    void setStateInformation (const void* data, int sizeInBytes) override { document.restore (data, sizeInBytes); }

    // What the state services reach (NimbSoundAccess). Message thread.
    std::vector<juce::RangedAudioParameter*> rangedParameters() const override;
    juce::RangedAudioParameter* findParameter (const juce::String& id) const override;
    float parameterValue (const juce::String& id) const override;
    void setValue (const juce::String& id, float value) override;
    juce::ValueTree parameterState() override { return parameterTree.copyState(); }
    void replaceParameterState (const juce::ValueTree& tree) override { parameterTree.replaceState (tree); }
    NimbClipPtr frozenClip() const override;
    /** Schedules a clip to become the held audio (resampled to the current rate). */
    void restoreFrozen (NimbClipPtr clip) override;
    NimbListening listening() const override;
    void setListening (const NimbListening& settings) override;
    float learnedMatch (int side) const override { return auditionStage.learned[side > 0 ? 1 : 0].load(); }
    void setLearnedMatch (int side, float decibels) override { auditionStage.learned[side > 0 ? 1 : 0].store (decibels); }
    void restartMatch() override { ++auditionStage.matchGeneration; }
    float editorScale() const override { return published.interfaceScale.load(); }
    void setEditorScale (float scale) override { published.interfaceScale.store (scale); }

    juce::AudioProcessorValueTreeState& parameters() noexcept { return parameterTree; }
    const juce::AudioProcessorValueTreeState& parameters() const noexcept { return parameterTree; }
    /** The listening stage; the editor sets its switches and reads its meters. */
    NimbAudition& audition() noexcept { return auditionStage; }
    const NimbAudition& audition() const noexcept { return auditionStage; }

    // Published for the editor by the audio thread (peaks are running maxima
    // the editor exchanges with 0); the interface scale is the editor's own.
    std::atomic<float>& outputPeak() noexcept { return published.outputPeak; }
    std::atomic<float>& protectPeak() noexcept { return published.protectPeak; }
    std::array<std::atomic<float>, 7>& modulationTotals() noexcept { return published.modulationTotals; }
    const std::array<std::atomic<float>, 7>& modulationTotals() const noexcept { return published.modulationTotals; }
    /** Flow 1 wave, Flow 2 wave, Follow level, then each route's output at its target. */
    std::array<std::atomic<float>, 6>& modulationDisplay() noexcept { return published.modulationDisplay; }
    const std::array<std::atomic<float>, 6>& modulationDisplay() const noexcept { return published.modulationDisplay; }
    std::atomic<float>& spaceDuckGain() noexcept { return published.spaceDuckGain; }
    std::atomic<double>& hostTempo() noexcept { return published.hostTempo; }
    std::atomic<bool>& frozenHeld() noexcept { return published.frozenHeld; }
    std::atomic<float>& interfaceScale() noexcept { return published.interfaceScale; }

    const NimbEngine& engine() const noexcept { return nimbEngine; }

    // The state services, and thin forwarders for the editor and nimb-render.
    NimbHistory& history() noexcept { return editHistory; }
    NimbPresetLibrary& presets() noexcept { return presetLibrary; }

    bool canUndo() const { return editHistory.canUndo(); }
    bool canRedo() const { return editHistory.canRedo(); }
    void undoEdit() { editHistory.undo(); }
    void redoEdit() { editHistory.redo(); }
    int comparisonSide() const noexcept { return editHistory.side(); }
    void selectComparison (int side) { editHistory.selectComparison (side); }
    void copyComparison() { editHistory.copyComparison(); }
    bool mixLocked() const noexcept { return editHistory.mixLocked(); }
    void setMixLocked (bool locked) noexcept { editHistory.setMixLocked (locked); }
    void setRhythmMode (int mode) { editHistory.setRhythmMode (mode); }

    static constexpr int factoryPresetCount = NimbPresetLibrary::factoryPresetCount;
    int selectedPreset() const noexcept { return presetLibrary.selectedPreset(); }
    NimbValueList presetValues (int index) const { return presetLibrary.presetValues (index); }
    void preset (int index) { presetLibrary.preset (index); }
    juce::Result stepPreset (int direction) { return presetLibrary.stepPreset (direction); }
    juce::Result loadPreset (const juce::File& file, bool remember) { return presetLibrary.loadPreset (file, remember); }
    juce::Result savePreset (const juce::File& file) { return presetLibrary.savePreset (file); }
    void rememberPreset (const juce::File& file) { presetLibrary.rememberPreset (file); }
    juce::StringArray recentPresetFiles() const { return presetLibrary.recentFiles(); }
    juce::String currentPresetFile() const { return presetLibrary.currentPresetFile(); }
    bool presetModified() const { return presetLibrary.presetModified(); }
    juce::String presetDisplayName() const { return presetLibrary.presetDisplayName(); }
    juce::Result saveLibraryPreferences() const { return presetLibrary.saveLibraryPreferences(); }
    bool isFavourite (const juce::String& key) const { return presetLibrary.isFavourite (key); }
    void toggleFavourite (const juce::String& key) { presetLibrary.toggleFavourite (key); }
    juce::StringArray favouriteKeys() const { return presetLibrary.favouriteKeys(); }

    void exportScene (const juce::File& target, std::function<void (juce::Result)> onDone = {})
    {
        exporter.exportScene (target, std::move (onDone));
    }
    bool exportRunning() const noexcept { return exporter.running(); }
    std::optional<juce::Result> takeExportResult() { return exporter.takeResult(); }

private:
    void parameterValueChanged (int index, float value) override;
    void parameterGestureChanged (int index, bool starting) override;

    void processSplit (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void takeRestore();
    void copyInput (const juce::AudioBuffer<float>& buffer);
    void readHostPosition (double& bpm, double& ppq, bool& isPlaying);
    void publish (const juce::AudioBuffer<float>& buffer);

    juce::AudioProcessorValueTreeState parameterTree;
    NimbAudition auditionStage;
    struct Published
    {
        std::atomic<float> outputPeak { 0.0f };
        std::atomic<float> protectPeak { 0.0f };
        std::array<std::atomic<float>, 7> modulationTotals {};
        std::array<std::atomic<float>, 6> modulationDisplay {};
        std::atomic<float> spaceDuckGain { 1.0f };
        std::atomic<double> hostTempo { 120.0 };
        std::atomic<bool> frozenHeld { false };
        std::atomic<float> interfaceScale { 1.0f };
    } published;
    std::atomic<double> currentSampleRate { 0.0 };

    int subBlockOffset = 0;
    int freezeParameterIndex = -1;
    NimbCaptureStore captureStore;
    /** Guards the restore request below; never taken on the audio thread. */
    juce::CriticalSection heldLock;
    /** The clip of the latest restore request; it stands for the held audio
        until the audio thread has applied that request. */
    NimbClipPtr restoredClip;
    std::uint64_t restoreRequested = 0;
    std::atomic<std::uint64_t> restoreApplied { 0 };
    NimbEngine nimbEngine;
    NimbSettingsReader settingsReader { parameterTree };
    const std::atomic<float>* freezeValue = parameterTree.getRawParameterValue ("freeze");

    NimbHistory editHistory { *this, presetLibrary };
    NimbPresetLibrary presetLibrary { *this, editHistory };
    NimbStateDocument document { *this, presetLibrary, editHistory };
    NimbSceneExporter exporter { *this, document, [] (const juce::MemoryBlock& state)
                                 { return std::shared_ptr<juce::AudioProcessor> (makeSceneCopy (state)); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbProcessor)
};
