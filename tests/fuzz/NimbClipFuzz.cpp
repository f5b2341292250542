#include "engine/NimbClip.h"

#include <cmath>

// Any text at all: decode either refuses it or returns a clip that keeps
// every promise the engine relies on.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    if (const auto clip = NimbClip::decode (text))
    {
        if (clip->length <= 0 || clip->length > 4.0 * clip->sampleRate + 1.0 || ! clip->hasOnsets())
            __builtin_trap();
        for (const auto& channel : clip->channels)
        {
            if ((int) channel.size() != clip->length)
                __builtin_trap();
            for (const float v : channel)
                if (! std::isfinite (v) || std::abs (v) > 4.001f)
                    __builtin_trap();
        }
    }
    return 0;
}
