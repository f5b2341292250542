#pragma once

#include "../engine/NimbEngine.h"
#include <juce_audio_processors/juce_audio_processors.h>

/** Reads every parameter's raw value once per block into the engine's
    settings record. The raw-value pointers are looked up once. Every value is
    made safe here, once: a non-finite one (a host or a damaged automation
    lane can send NaN, and JUCE's parameters pass it on) becomes the
    parameter's default, and every value is held to the parameter's range. */
class NimbSettingsReader
{
public:
    explicit NimbSettingsReader (juce::AudioProcessorValueTreeState& state);

    /** Fills a fresh record; wetSolo comes from the audition switch. */
    NimbEngine::Settings read (bool wetSolo) const noexcept;

private:
    /** One parameter's raw value with what makes it safe. */
    struct Source
    {
        const std::atomic<float>* value = nullptr;
        float fallback = 0.0f, low = 0.0f, high = 0.0f;

        float read() const noexcept;
    };

    Source source (const char* id) const;

    juce::AudioProcessorValueTreeState& state;
    std::vector<std::pair<Source, void (*) (NimbEngine::Settings&, float)>> fields;
    Source tremoloEnabled, stutterMode;
};
