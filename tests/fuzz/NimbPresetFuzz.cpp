#include "plugin/NimbProcessor.h"

#include <cmath>

// Hostile preset files: loadPreset must never crash or hang; a refused file
// must leave the instance exactly as it was, an accepted one must leave every
// parameter finite and inside its range.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("nimb-fuzz-" + juce::String (juce::Time::currentTimeMillis()) + ".nimbpreset");
    static NimbProcessor* processor = []
    {
        NimbLibraryPreferences::setApplicationDataFolder (
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("nimb-fuzz"));
        auto* p = new NimbProcessor();
        p->prepareToPlay (48000.0, 64);
        return p;
    }();

    if (! file.replaceWithData (data, size))
        return 0;
    const juce::ScopedLock sl (processor->stateLock);
    const auto before = processor->capture();
    const auto recent = processor->recentPresetFiles();
    if (processor->loadPreset (file, true).failed())
    {
        if (! NimbProcessor::same (before, processor->capture()) || processor->recentPresetFiles() != recent)
            __builtin_trap();
        return 0;
    }
    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const float value = processor->parameterValue (ranged->paramID);
            const auto range = ranged->getNormalisableRange();
            if (! std::isfinite (value) || value < range.start || value > range.end)
                __builtin_trap();
        }
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                __builtin_trap();
    return 0;
}
