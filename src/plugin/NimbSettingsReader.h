#pragma once

#include "../engine/NimbEngine.h"
#include <juce_audio_processors/juce_audio_processors.h>

/** Reads every parameter's raw value once per block into the engine's
    settings record. The raw-value pointers are looked up once. */
class NimbSettingsReader
{
public:
    explicit NimbSettingsReader (juce::AudioProcessorValueTreeState& state);

    /** Fills a fresh record; wetSolo comes from the audition switch. */
    NimbEngine::Settings read (bool wetSolo) const noexcept;

private:
    const std::atomic<float>* raw (const char* id) const;

    juce::AudioProcessorValueTreeState& state;
    std::vector<std::pair<const std::atomic<float>*, void (*) (NimbEngine::Settings&, float)>> fields;
    const std::atomic<float>* tremoloEnabled = nullptr;
    const std::atomic<float>* stutterMode = nullptr;
};
