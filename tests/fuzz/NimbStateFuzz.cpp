#include "plugin/NimbProcessor.h"

#include <cmath>

// Hostile state blobs: setStateInformation must never crash, and whatever
// it accepts must leave every parameter finite and inside its range.
// The first byte chooses whether the rest is handed over raw or wrapped as
// the XML text of a state blob, so the fuzzer reaches the XML readers.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static NimbProcessor* processor = []
    {
        NimbLibraryPreferences::setApplicationDataFolder (
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("nimb-fuzz"));
        auto* p = new NimbProcessor();
        p->prepareToPlay (48000.0, 64);
        return p;
    }();

    if (size == 0)
        return 0;
    juce::MemoryBlock blob;
    if ((data[0] & 1) != 0)
    {
        blob.append (data + 1, size - 1);
    }
    else
    {
        // The header copyXmlToBinary writes, then the text as it is.
        const auto length = (juce::uint32) (size - 1);
        blob.append ("VC2!", 4);
        blob.append (&length, 4);
        blob.append (data + 1, size - 1);
    }
    processor->setStateInformation (blob.getData(), (int) blob.getSize());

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
