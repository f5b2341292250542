/*
 * Lists parameters added after earlier saved material. nimbRefinedIDs names the Refined-mode
 * parameters. nimbAddedParameters pairs each later parameter with an integer, from 2 to 6 in this
 * table, and with the value that material lacking that parameter should take. A NaN value means
 * the parameter takes its own default.
 */
#include "NimbMigration.h"

#include <limits>

// What saved material from before a parameter existed takes, so that it
// keeps its sound. Only ever append.

const juce::StringArray nimbRefinedIDs {
    "refined", "grainShape", "grainPosition", "transient", "spaceTail", "spaceSize", "spaceDamping",
    "spaceDiffusion", "spaceSwell", "spaceDuck", "spaceRelease", "shimmerSilk", "shimmerLow", "motionBreath",
    "flow1Target", "flow1Wave", "flow1Sync", "flow1Division", "flow1Rate", "flow1Depth",
    "flow2Target", "flow2Wave", "flow2Sync", "flow2Division", "flow2Rate", "flow2Depth",
    "followTarget", "followDepth", "followAttack", "followRelease", "followSensitivity"
};

namespace
{
// A quiet NaN works as a sentinel because it compares unequal to every value, itself included.
// Code reading these entries must test for it with std::isnan, not ==.
constexpr float useDefault = std::numeric_limits<float>::quiet_NaN();
} // namespace

// Entries run in ascending order of their integer, 2 through 6. An explicit value, such as 1.0 for
// the three grain parameters or 0.0 for stutterPitchLock, overrides the default. useDefault leaves
// the parameter at its default.
const std::vector<NimbAddedParameter> nimbAddedParameters {
    { "grainLength", 2, 1.0f }, { "grainSpread", 2, 1.0f }, { "grainDensity", 2, 1.0f },
    { "stutterPitchLock", 3, 0.0f },
    // Material without the tremolo keeps the Rhythm stage as it was, although new instances start in Tremolo.
    { "tremoloEnabled", 4, 0.0f }, { "tremoloWave", 4, 0.0f },
    { "reverseOn", 4, useDefault }, { "reverseSync", 4, useDefault }, { "reverseDivision", 4, useDefault },
    { "reverseTime", 4, useDefault }, { "reverseMix", 4, useDefault },
    { "shimmer", 5, useDefault }, { "shimmerInterval", 5, useDefault }, { "shimmerFeedback", 5, useDefault },
    { "shimmerDamping", 5, useDefault }, { "drift", 5, useDefault }, { "driftRate", 5, useDefault },
    { "driftRandom", 5, useDefault }, { "driftStereo", 5, useDefault }, { "reverseDirection", 5, useDefault },
    { "filterOn", 6, useDefault }, { "filterSync", 6, useDefault }, { "filterDivision", 6, useDefault },
    { "filterType", 6, useDefault }, { "filterCutoff", 6, useDefault }, { "filterResonance", 6, useDefault },
    { "filterDepth", 6, useDefault }, { "filterRate", 6, useDefault }, { "echoOn", 6, useDefault },
    { "echoSync", 6, useDefault }, { "echoDivision", 6, useDefault }, { "echoTime", 6, useDefault },
    { "echoFeedback", 6, useDefault }, { "echoDamping", 6, useDefault }, { "echoMix", 6, useDefault },
    { "echoPingPong", 6, useDefault }, { "panOn", 6, useDefault }, { "panSync", 6, useDefault },
    { "panDivision", 6, useDefault }, { "panRate", 6, useDefault }, { "panDepth", 6, useDefault },
    { "panShape", 6, useDefault },
};
