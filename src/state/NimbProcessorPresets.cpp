// The processor's preset operations: the factory library, preset files and
// the recent-files list.
#include "../plugin/NimbProcessor.h"

NimbPresetValues NimbProcessor::presetValues (int index) const
{
    NimbPresetValues defaults;
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            defaults.emplace_back (ranged->paramID, ranged->convertFrom0to1 (ranged->getDefaultValue()));
    return nimbFactoryValues (index, std::move (defaults));
}
