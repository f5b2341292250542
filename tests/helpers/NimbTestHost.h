#pragma once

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
    auto* p = processor.parameters.getParameter (id);
    jassert (p != nullptr);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
