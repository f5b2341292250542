/*
 * Builds the host-visible parameter layout: a fixed list of float, bool, choice and int parameters
 * created in one pass by layout(). The float parameters go through a small helper that fixes
 * range, step and skew. The string ids given here are the keys the processor uses to read and set
 * values through its value tree state. Choice defaults are indices into the listed names, so
 * reordering a list changes what a stored index selects.
 */
#include "NimbProcessor.h"
#include "../engine/NimbRhythm.h"
#include "NimbParameters.h"

#include <limits>

// The host-visible parameter set. The creation order is the parameter index
// order hosts store automation against: never reorder, only append.

namespace
{
// Shared by the Flow 1, Flow 2 and Follow target choices, all of which default to index 0, Off;
// appending keeps stored indices valid, inserting shifts them.
const juce::StringArray modulationTargets { "Off", "Position", "Grain shape", "Tone", "Shimmer", "Drift", "Space width" };

// Every float made here gets ParameterID version hint 1 and a NormalisableRange; a skew below 1
// gives the low end of the range more of the control's travel.
void addFloat (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const char* id, const char* name,
               float min, float max, float step, float defaultValue, float skew)
{
    // defaultValue is given in real units, not normalised.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                             juce::NormalisableRange<float> (min, max, step, skew),
                                                             defaultValue));
}
} // namespace

// Each call makes a fresh set of parameters owned by the returned layout until the value tree
// state takes them.
juce::AudioProcessorValueTreeState::ParameterLayout NimbProcessor::layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The macro controls share a 0 to 1 range stepped in thousandths, so each has 1001 reachable
    // values.
    addFloat (layout, "transform", "Transform", 0.0f, 1.0f, 0.001f, 0.65f, 1.0f);
    addFloat (layout, "space", "Space", 0.0f, 1.0f, 0.001f, 0.65f, 1.0f);
    addFloat (layout, "motion", "Motion", 0.0f, 1.0f, 0.001f, 0.3f, 1.0f);
    addFloat (layout, "tone", "Tone", 0.0f, 1.0f, 0.001f, 0.45f, 1.0f);
    addFloat (layout, "mix", "Mix", 0.0f, 1.0f, 0.001f, 0.75f, 1.0f);
    // Output trim runs from -24 to +6 in 0.1 steps, defaulting to -3.
    addFloat (layout, "output", "Output", -24.0f, 6.0f, 0.1f, -3.0f, 1.0f);
    // The processor constructor finds Freeze by this id and stores its index for the parameter
    // listener.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "freeze", 1 }, "Freeze", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "sync", 1 }, "Tempo Sync", true));
    // Pulse Division defaults to index 2 of NimbRhythm::motionNames.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "division", 1 }, "Pulse Division", NimbRhythm::motionNames, 2));
    // Space Tail is the first float here whose range straddles zero, from -0.35 to 0.15 with
    // default 0.
    addFloat (layout, "decay", "Space Tail", -0.35f, 0.15f, 0.001f, 0.0f, 1.0f);
    addFloat (layout, "predelay", "Space Pre-delay", 0.0f, 250.0f, 0.1f, 0.0f, 1.0f);
    addFloat (layout, "width", "Space Width", 0.0f, 1.5f, 0.001f, 1.0f, 1.0f);
    // With range 0.02 to 20 and skew 0.25, the control's midpoint maps to 0.02 + 19.98 × 0.5^4 ≈
    // 1.27 rather than about 10.
    addFloat (layout, "motionRate", "Motion Free Rate", 0.02f, 20.0f, 0.001f, 0.37f, 0.25f);
    addFloat (layout, "motionPhase", "Motion Phase", 0.0f, 360.0f, 0.1f, 0.0f, 1.0f);
    addFloat (layout, "stereoPhase", "Motion Stereo Phase", 0.0f, 180.0f, 0.1f, 0.0f, 1.0f);
    // Motion Shape starts on Sine, index 0.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "shape", 1 }, "Motion Shape", juce::StringArray { "Sine", "Triangle", "Rise", "Fall", "Square" }, 0));
    // Low cut spans 20 to 2500 with skew 0.3 and defaults to 35; high cut defaults to its top,
    // 20000.
    addFloat (layout, "lowCut", "Tone Low Cut", 20.0f, 2500.0f, 1.0f, 35.0f, 0.3f);
    addFloat (layout, "highCut", "Tone High Cut", 400.0f, 20000.0f, 1.0f, 20000.0f, 0.35f);
    addFloat (layout, "drive", "Tone Saturation", 0.0f, 18.0f, 0.1f, 0.0f, 1.0f);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "stutterOn", 1 }, "Stutter Enabled", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "stutterSync", 1 }, "Stutter Sync", true));
    // Stutter Mode defaults to Repeat and Stutter Division to index 4 of NimbRhythm::stutterNames.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "stutterMode", 1 }, "Stutter Mode", juce::StringArray { "Repeat", "Gate" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "stutterDivision", 1 }, "Stutter Division", NimbRhythm::stutterNames, 4));
    // The free rate covers 0.1 to 200 with skew 0.22, so most of the control's travel sits at low
    // rates.
    addFloat (layout, "stutterRate", "Stutter Free Rate", 0.1f, 200.0f, 0.01f, 8.0f, 0.22f);
    addFloat (layout, "stutterDepth", "Stutter Depth", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f);
    addFloat (layout, "stutterDuty", "Stutter Gate Length", 0.05f, 1.0f, 0.001f, 0.8f, 1.0f);
    addFloat (layout, "stutterEdge", "Stutter Edge", 0.05f, 20.0f, 0.01f, 2.0f, 0.4f);
    // An integer parameter from 2 to 16 with default 4; setValue still normalises it through
    // convertTo0to1 like the floats.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "stutterRepeats", 1 }, "Stutter Repeats", 2, 16, 4));
    // Fragment Size, Time Spread and Overlap all default to 1.0 within their ranges.
    addFloat (layout, "grainLength", "Transform Fragment Size", 0.25f, 1.5f, 0.001f, 1.0f, 1.0f);
    addFloat (layout, "grainSpread", "Transform Time Spread", 0.0f, 2.0f, 0.001f, 1.0f, 1.0f);
    addFloat (layout, "grainDensity", "Transform Overlap", 0.5f, 1.5f, 0.001f, 1.0f, 1.0f);
    // Sits apart from the other stutter switches in index order; moving it up would shift every
    // later index.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "stutterPitchLock", 1 }, "Stutter Pitch Lock", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "tremoloEnabled", 1 }, "Tremolo Mode", true));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "tremoloWave", 1 }, "Tremolo Wave", juce::StringArray { "Sine", "Triangle", "Soft Square" }, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "reverseOn", 1 }, "Reverse Enabled", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "reverseSync", 1 }, "Reverse Sync", true));
    // Reverse Division lists its own five names and defaults to index 2, 1/4; Reverse Time spans
    // 50 to 4000 with default 500.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "reverseDivision", 1 }, "Reverse Division", juce::StringArray { "1/16", "1/8", "1/4", "1/2", "1/1" }, 2));
    addFloat (layout, "reverseTime", "Reverse Time", 50.0f, 4000.0f, 1.0f, 500.0f, 0.3f);
    addFloat (layout, "reverseMix", "Reverse Mix", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f);
    addFloat (layout, "shimmer", "Shimmer Amount", 0.0f, 1.0f, 0.001f, 0.0f, 1.0f);
    // Shimmer Interval defaults to index 1, the octave.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "shimmerInterval", 1 }, "Shimmer Interval", juce::StringArray { "+7 fifth", "+12 octave", "+19 octave + fifth" }, 1));
    addFloat (layout, "shimmerFeedback", "Shimmer Feedback", 0.0f, 0.7f, 0.001f, 0.35f, 1.0f);
    addFloat (layout, "shimmerDamping", "Shimmer Damping", 800.0f, 12000.0f, 1.0f, 6500.0f, 0.4f);
    // Drift Depth runs 0 to 30 in 0.01 steps and defaults to 0.
    addFloat (layout, "drift", "Drift Depth", 0.0f, 30.0f, 0.01f, 0.0f, 1.0f);
    addFloat (layout, "driftRate", "Drift Rate", 0.05f, 2.0f, 0.001f, 0.2f, 0.4f);
    addFloat (layout, "driftRandom", "Drift Wander", 0.0f, 1.0f, 0.001f, 0.5f, 1.0f);
    addFloat (layout, "driftStereo", "Drift Stereo", 0.0f, 1.0f, 0.001f, 0.5f, 1.0f);
    // Slice Direction defaults to Reverse, index 0.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "reverseDirection", 1 }, "Slice Direction", juce::StringArray { "Reverse", "Forward" }, 0));
    // The filter, echo and pan groups use their ids as display names.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "filterOn", 1 }, "filterOn", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "filterSync", 1 }, "filterSync", false));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "filterDivision", 1 }, "filterDivision", NimbRhythm::stutterNames, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "filterType", 1 }, "filterType", juce::StringArray { "Low-pass", "High-pass" }, 0));
    // Filter cutoff spans 20 to 20000 with skew 0.3 and defaults to 8000.
    addFloat (layout, "filterCutoff", "filterCutoff", 20.0f, 20000.0f, 1.0f, 8000.0f, 0.3f);
    addFloat (layout, "filterResonance", "filterResonance", 0.5f, 4.0f, 0.001f, 0.7f, 1.0f);
    addFloat (layout, "filterDepth", "filterDepth", 0.0f, 4.0f, 0.001f, 0.0f, 1.0f);
    addFloat (layout, "filterRate", "filterRate", 0.02f, 10.0f, 0.001f, 0.2f, 0.3f);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "echoOn", 1 }, "echoOn", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "echoSync", 1 }, "echoSync", true));
    // Echo Division defaults to index 11 of stutterNames; Echo Time spans 20 to 2000 with default
    // 375.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "echoDivision", 1 }, "echoDivision", NimbRhythm::stutterNames, 11));
    addFloat (layout, "echoTime", "echoTime", 20.0f, 2000.0f, 1.0f, 375.0f, 0.4f);
    // Echo feedback tops out at 0.8, the same ceiling getTailLengthSeconds clamps to when it
    // estimates the tail.
    addFloat (layout, "echoFeedback", "echoFeedback", 0.0f, 0.8f, 0.001f, 0.35f, 1.0f);
    addFloat (layout, "echoDamping", "echoDamping", 500.0f, 12000.0f, 1.0f, 4000.0f, 0.4f);
    addFloat (layout, "echoMix", "echoMix", 0.0f, 1.0f, 0.001f, 0.25f, 1.0f);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "echoPingPong", 1 }, "echoPingPong", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "panOn", 1 }, "panOn", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "panSync", 1 }, "panSync", true));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "panDivision", 1 }, "panDivision", NimbRhythm::stutterNames, 0));
    addFloat (layout, "panRate", "panRate", 0.02f, 10.0f, 0.001f, 0.2f, 0.3f);
    // Pan depth defaults to 0.7 and its shape to Sine.
    addFloat (layout, "panDepth", "panDepth", 0.0f, 1.0f, 0.001f, 0.7f, 1.0f);
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "panShape", 1 }, "panShape", juce::StringArray { "Sine", "Triangle" }, 0));
    // From here on the ParameterID version hint is 2 instead of 1.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "refined", 2 }, "Refined Character", true));
    addFloat (layout, "grainShape", "Grain Shape", 0.0f, 1.0f, 0.001f, 0.5f, 1.0f);
    addFloat (layout, "grainPosition", "Grain Position", 0.0f, 1.0f, 0.001f, 0.0f, 1.0f);
    addFloat (layout, "transient", "Transient Preserve", 0.0f, 1.0f, 0.001f, 0.25f, 1.0f);
    // Space Decay Seconds defaults to 5.5 within 0.4 to 30, with skew 0.4.
    addFloat (layout, "spaceTail", "Space Decay Seconds", 0.4f, 30.0f, 0.01f, 5.5f, 0.4f);
    addFloat (layout, "spaceSize", "Space Size", 0.0f, 1.0f, 0.001f, 0.65f, 1.0f);
    addFloat (layout, "spaceDamping", "Space Damping", 800.0f, 18000.0f, 1.0f, 6500.0f, 0.4f);
    addFloat (layout, "spaceDiffusion", "Space Diffusion", 0.0f, 1.0f, 0.001f, 0.75f, 1.0f);
    // Space Swell spans 0 to 1500 in whole steps with skew 0.5.
    addFloat (layout, "spaceSwell", "Space Swell", 0.0f, 1500.0f, 1.0f, 0.0f, 0.5f);
    addFloat (layout, "spaceDuck", "Space Ducking", 0.0f, 1.0f, 0.001f, 0.0f, 1.0f);
    addFloat (layout, "spaceRelease", "Space Duck Release", 30.0f, 3000.0f, 1.0f, 450.0f, 0.4f);
    addFloat (layout, "shimmerSilk", "Shimmer Silk", 0.0f, 1.0f, 0.001f, 0.65f, 1.0f);
    addFloat (layout, "shimmerLow", "Shimmer Low Cut", 80.0f, 1200.0f, 1.0f, 240.0f, 0.5f);
    addFloat (layout, "motionBreath", "Motion Breathing", 0.0f, 1.0f, 0.001f, 0.3f, 1.0f);
    // Two Flow groups and one Follow group follow, each choosing its target from modulationTargets
    // and starting at Off.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "flow1Target", 2 }, "Flow 1 Target", modulationTargets, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "flow1Wave", 2 }, "Flow 1 Wave", juce::StringArray { "Sine", "Triangle", "Wander" }, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "flow1Sync", 2 }, "Flow 1 Sync", false));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "flow1Division", 2 }, "Flow 1 Division", NimbRhythm::motionNames, 9));
    addFloat (layout, "flow1Rate", "Flow 1 Rate", 0.01f, 2.0f, 0.001f, 0.07f, 0.35f);
    // Depth ranges are bipolar, -1 to 1, with default 0.25.
    addFloat (layout, "flow1Depth", "Flow 1 Depth", -1.0f, 1.0f, 0.001f, 0.25f, 1.0f);
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "flow2Target", 2 }, "Flow 2 Target", modulationTargets, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "flow2Wave", 2 }, "Flow 2 Wave", juce::StringArray { "Sine", "Triangle", "Wander" }, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "flow2Sync", 2 }, "Flow 2 Sync", false));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "flow2Division", 2 }, "Flow 2 Division", NimbRhythm::motionNames, 9));
    // Flow 2 differs from Flow 1 only in its default rate, 0.11 against 0.07.
    addFloat (layout, "flow2Rate", "Flow 2 Rate", 0.01f, 2.0f, 0.001f, 0.11f, 0.35f);
    addFloat (layout, "flow2Depth", "Flow 2 Depth", -1.0f, 1.0f, 0.001f, 0.25f, 1.0f);
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "followTarget", 2 }, "Follow Target", modulationTargets, 0));
    addFloat (layout, "followDepth", "Follow Depth", -1.0f, 1.0f, 0.001f, 0.3f, 1.0f);
    // Follow Attack spans 1 to 200 and Follow Release 30 to 3000, both skewed so short settings
    // get more travel.
    addFloat (layout, "followAttack", "Follow Attack", 1.0f, 200.0f, 0.1f, 15.0f, 0.5f);
    addFloat (layout, "followRelease", "Follow Release", 30.0f, 3000.0f, 1.0f, 400.0f, 0.4f);
    // Follow Sensitivity runs from -24 to +24 in 0.1 steps, centred on 0.
    addFloat (layout, "followSensitivity", "Follow Sensitivity", -24.0f, 24.0f, 0.1f, 0.0f, 1.0f);
    return layout;
}
