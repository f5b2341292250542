#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** The IDs that exist only for the Refined character (appended after the
    first release). Saved material without them is migrated: a missing
    `refined` reads as Original, every other one as its default. */
extern const juce::StringArray nimbRefinedIDs;

/** A parameter that saved material from before it existed lacks: the preset
    file version that first carried it, and the value such material takes
    (NaN standing for the parameter's default), so that it keeps its sound. */
struct NimbAddedParameter
{
    const char* id;
    int version;
    float value;
};

/** Every parameter added before the Refined ones, in the order migration
    appends them (the Refined ones follow, from `nimbRefinedIDs`). */
extern const std::vector<NimbAddedParameter> nimbAddedParameters;
