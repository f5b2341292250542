#pragma once

#include "NimbTestSignals.h"
#include <juce_audio_processors/juce_audio_processors.h>

/** A play head the tests can steer: tempo, position and transport. */
struct NimbTestPlayHead : juce::AudioPlayHead
{
    juce::Optional<double> bpm;
    juce::Optional<double> ppq;
    bool playing = false;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }
};

/** Sets a parameter in its own units, as a host would. */
template <typename Processor>
void nimbSetParameter (Processor& processor, const char* id, float value)
{
    auto* p = processor.parameters().getParameter (id);
    jassert (p != nullptr);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** Plays a sine with Freeze on, so the processor holds it (blocks of 512). */
template <typename Processor>
void nimbHoldTone (Processor& processor, double sampleRate, int blocks, double frequency = 330.0, float amplitude = 0.4f)
{
    processor.prepareToPlay (sampleRate, 512);
    nimbSetParameter (processor, "freeze", 1.0f);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        juce::AudioBuffer<float> b (2, 512);
        NimbTestSignals::sine (b, frequency, sampleRate, amplitude, block * 512);
        processor.processBlock (b, midi);
    }
}
