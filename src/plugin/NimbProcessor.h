#pragma once

#include "../engine/NimbCaptureStore.h"
#include "../engine/NimbEngine.h"
#include "NimbAudition.h"
#include "NimbSettingsReader.h"
#include "../state/NimbFactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <functional>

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

    // --- Presets, factory library and export -----------------------------

    /** Factory preset `index`'s complete value list (clamped to the table),
        one entry per ranged parameter in parameter order. */
    NimbPresetValues presetValues (int index) const;

    /** Renders 20 s of the held scene into a 48 kHz 24-bit WAV on a worker
        thread, from a private copy of this instance. `onDone` runs once on
        the message thread, unless the export is cancelled by destruction. */
    void exportScene (const juce::File& target, std::function<void (juce::Result)> onDone);

private:
    void parameterValueChanged (int index, float value) override;
    void parameterGestureChanged (int index, bool starting) override;

    void processSplit (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void takeRestore();
    void copyInput (const juce::AudioBuffer<float>& buffer);
    void readHostPosition (double& bpm, double& ppq, bool& isPlaying);
    void publish (const juce::AudioBuffer<float>& buffer);

    int subBlockOffset = 0;
    int freezeParameterIndex = -1;
    NimbCaptureStore captureStore;
    NimbClipPtr restoredClip;
    std::atomic<bool> restorePending { false };
    std::unique_ptr<juce::Thread> exportWorker;
    NimbEngine nimbEngine;
    NimbSettingsReader settingsReader { parameters };
    const std::atomic<float>* freezeValue = parameters.getRawParameterValue ("freeze");

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbProcessor)
};
