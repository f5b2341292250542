#include "NimbFuzzChecks.h"

// Hostile preset files: loadPreset must never crash or hang; a refused file
// must leave the instance exactly as it was, an accepted one must leave every
// parameter finite and inside its range.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("nimb-fuzz-" + juce::String (juce::Time::currentTimeMillis()) + ".nimbpreset");
    auto& processor = nimbFuzzProcessor();

    if (! file.replaceWithData (data, size))
        return 0;
    const auto before = processor.history().capture();
    const auto recent = processor.recentPresetFiles();
    if (processor.loadPreset (file, true).failed())
    {
        if (! NimbHistory::same (before, processor.history().capture()) || processor.recentPresetFiles() != recent)
            __builtin_trap();
        return 0;
    }
    nimbTrapUnlessSane (processor);
    return 0;
}
