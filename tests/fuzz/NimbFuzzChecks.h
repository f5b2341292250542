#pragma once

#include "plugin/NimbProcessor.h"

#include <cmath>

/** One processor for a whole fuzzing run, its library file kept out of the
    user's own folder. */
inline NimbProcessor& nimbFuzzProcessor()
{
    static NimbProcessor* processor = []
    {
        NimbLibraryPreferences::setApplicationDataFolder (
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("nimb-fuzz"));
        auto* p = new NimbProcessor();
        p->prepareToPlay (48000.0, 64);
        return p;
    }();
    return *processor;
}

/** Whatever a reader accepted must leave every parameter finite and inside
    its range, and the next block must come out finite; otherwise trap. */
inline void nimbTrapUnlessSane (NimbProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const float value = processor.parameterValue (ranged->paramID);
            const auto range = ranged->getNormalisableRange();
            if (! std::isfinite (value) || value < range.start || value > range.end)
                __builtin_trap();
        }
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                __builtin_trap();
}
