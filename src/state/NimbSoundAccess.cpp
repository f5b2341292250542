/*
 * Builds ID-and-value lists over every ranged parameter, in rangedParameters order, using the
 * implementer's virtual accessors.
 */
#include "NimbSoundAccess.h"

float nimbDefaultOf (const juce::RangedAudioParameter& parameter)
{
    // getDefaultValue is normalised to 0..1, and this maps it back into the parameter's own units.
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

NimbValueList NimbSoundAccess::currentValues() const
{
    NimbValueList values;
    for (auto* parameter : rangedParameters())
        values.emplace_back (parameter->paramID, parameterValue (parameter->paramID));
    return values;
}

NimbValueList NimbSoundAccess::defaultValues() const
{
    NimbValueList values;
    for (auto* parameter : rangedParameters())
        values.emplace_back (parameter->paramID, nimbDefaultOf (*parameter));
    return values;
}
