/*
 * Name tables over NimbEngine::Settings that let a test walk the settings record in a loop instead
 * of naming each member. Each numeric entry pairs a label with a function that, given a Settings
 * object, returns a writable reference to one float inside it, so a loop can set that field to any
 * value and then run the engine. Each choice entry pairs a label with a function that reads one
 * switch or choice field and casts it to int, so fields of different types compare and print the
 * same way. The accessors hold no state.
 */
#pragma once

#include "engine/NimbEngine.h"

/** Every field of the engine's settings record, by name: the numbers by
    reference (tests break them), the choices and switches as values. */
struct NimbSettingsNumber
{
    /* The label is only a label, not a member path: "space.tail" reaches s.spaceSettings.tail, and
       "flow1Rate" reaches s.modulation.flow1Rate with no prefix at all. */
    const char* name;
    /* The returned reference points into the Settings object passed in, so it is valid only while
       that object lives, and a write changes that one field of that object alone. The captureless
       lambdas in the table convert to this plain function pointer, so an entry holds no closure
       state and calling it costs no allocation. */
    float& (*at) (NimbEngine::Settings&);
};

struct NimbSettingsChoice
{
    /* Same labelling scheme as the numbers, but see the table below for how its prefixes differ. */
    const char* name;
    /* Takes the record by const reference, so reading a choice can never change the settings. The
       C-style cast to int lets switches, enumerations and counts share one signature; a switch
       reads as 0 or 1, and an enumeration reads as its underlying value. */
    int (*value) (const NimbEngine::Settings&);
};

/* An inline variable, so every test file that includes this header shares one array rather than
   getting its own copy. Entries follow the record's grouping: the top-level floats first, then the
   space, modulation, stutter, shimmer, drift and final-effects groups. For example, the 24
   top-level entries take indices 0 to 23, so nimbSettingsNumbers[24].at(s) = 2.0f sets
   s.spaceSettings.tail to 2. */
inline const NimbSettingsNumber nimbSettingsNumbers[] = {
    { "transform", [] (NimbEngine::Settings& s) -> float& { return s.transform; } },
    { "space", [] (NimbEngine::Settings& s) -> float& { return s.space; } },
    { "motion", [] (NimbEngine::Settings& s) -> float& { return s.motion; } },
    { "tone", [] (NimbEngine::Settings& s) -> float& { return s.tone; } },
    { "mix", [] (NimbEngine::Settings& s) -> float& { return s.mix; } },
    { "outputGain", [] (NimbEngine::Settings& s) -> float& { return s.outputGain; } },
    { "decay", [] (NimbEngine::Settings& s) -> float& { return s.decay; } },
    { "predelay", [] (NimbEngine::Settings& s) -> float& { return s.predelay; } },
    { "width", [] (NimbEngine::Settings& s) -> float& { return s.width; } },
    { "motionRate", [] (NimbEngine::Settings& s) -> float& { return s.motionRate; } },
    { "motionPhase", [] (NimbEngine::Settings& s) -> float& { return s.motionPhase; } },
    { "stereoPhase", [] (NimbEngine::Settings& s) -> float& { return s.stereoPhase; } },
    { "lowCut", [] (NimbEngine::Settings& s) -> float& { return s.lowCut; } },
    { "highCut", [] (NimbEngine::Settings& s) -> float& { return s.highCut; } },
    { "drive", [] (NimbEngine::Settings& s) -> float& { return s.drive; } },
    { "grainLength", [] (NimbEngine::Settings& s) -> float& { return s.grainLength; } },
    { "grainSpread", [] (NimbEngine::Settings& s) -> float& { return s.grainSpread; } },
    { "grainDensity", [] (NimbEngine::Settings& s) -> float& { return s.grainDensity; } },
    { "grainShape", [] (NimbEngine::Settings& s) -> float& { return s.grainShape; } },
    { "grainPosition", [] (NimbEngine::Settings& s) -> float& { return s.grainPosition; } },
    { "transient", [] (NimbEngine::Settings& s) -> float& { return s.transient; } },
    { "motionBreath", [] (NimbEngine::Settings& s) -> float& { return s.motionBreath; } },
    { "shimmerSilk", [] (NimbEngine::Settings& s) -> float& { return s.shimmerSilk; } },
    { "shimmerLow", [] (NimbEngine::Settings& s) -> float& { return s.shimmerLow; } },
    { "space.tail", [] (NimbEngine::Settings& s) -> float& { return s.spaceSettings.tail; } },
    { "space.size", [] (NimbEngine::Settings& s) -> float& { return s.spaceSettings.size; } },
    { "space.damping", [] (NimbEngine::Settings& s) -> float& { return s.spaceSettings.damping; } },
    { "space.diffusion", [] (NimbEngine::Settings& s) -> float& { return s.spaceSettings.diffusion; } },
    { "space.swell", [] (NimbEngine::Settings& s) -> float& { return s.spaceSettings.swell; } },
    { "space.duck", [] (NimbEngine::Settings& s) -> float& { return s.spaceSettings.duck; } },
    { "space.release", [] (NimbEngine::Settings& s) -> float& { return s.spaceSettings.release; } },
    { "flow1Rate", [] (NimbEngine::Settings& s) -> float& { return s.modulation.flow1Rate; } },
    { "flow1Depth", [] (NimbEngine::Settings& s) -> float& { return s.modulation.flow1Depth; } },
    { "flow2Rate", [] (NimbEngine::Settings& s) -> float& { return s.modulation.flow2Rate; } },
    { "flow2Depth", [] (NimbEngine::Settings& s) -> float& { return s.modulation.flow2Depth; } },
    { "followDepth", [] (NimbEngine::Settings& s) -> float& { return s.modulation.followDepth; } },
    { "followAttack", [] (NimbEngine::Settings& s) -> float& { return s.modulation.followAttack; } },
    { "followRelease", [] (NimbEngine::Settings& s) -> float& { return s.modulation.followRelease; } },
    { "followSensitivity", [] (NimbEngine::Settings& s) -> float& { return s.modulation.followSensitivity; } },
    { "stutterRate", [] (NimbEngine::Settings& s) -> float& { return s.stutter.stutterRate; } },
    { "stutterDepth", [] (NimbEngine::Settings& s) -> float& { return s.stutter.stutterDepth; } },
    { "stutterDuty", [] (NimbEngine::Settings& s) -> float& { return s.stutter.stutterDuty; } },
    { "stutterEdge", [] (NimbEngine::Settings& s) -> float& { return s.stutter.stutterEdge; } },
    { "shimmer.amount", [] (NimbEngine::Settings& s) -> float& { return s.shimmer.amount; } },
    { "shimmer.feedback", [] (NimbEngine::Settings& s) -> float& { return s.shimmer.feedback; } },
    { "shimmer.damping", [] (NimbEngine::Settings& s) -> float& { return s.shimmer.damping; } },
    { "drift.depth", [] (NimbEngine::Settings& s) -> float& { return s.drift.depth; } },
    { "drift.rate", [] (NimbEngine::Settings& s) -> float& { return s.drift.rate; } },
    { "drift.wander", [] (NimbEngine::Settings& s) -> float& { return s.drift.wander; } },
    { "drift.stereo", [] (NimbEngine::Settings& s) -> float& { return s.drift.stereo; } },
    { "filterCutoff", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.filterCutoff; } },
    { "filterResonance", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.filterResonance; } },
    { "filterDepth", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.filterDepth; } },
    { "filterRate", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.filterRate; } },
    { "echoTime", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.echoTime; } },
    { "echoFeedback", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.echoFeedback; } },
    { "echoDamping", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.echoDamping; } },
    { "echoMix", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.echoMix; } },
    { "echoPingPong", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.echoPingPong; } },
    { "panRate", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.panRate; } },
    { "panDepth", [] (NimbEngine::Settings& s) -> float& { return s.finalEffects.panDepth; } },
};

/* Here every nested field carries its group's member name as a prefix ("modulation.flow1Target",
   "stutter.mode", "finalEffects.echoOn"). The numbers table labels the modulation, stutter and
   final-effects floats with no prefix and the space group with "space." rather than its member
   name. So a label's form in one table does not predict the form in the other. */
inline const NimbSettingsChoice nimbSettingsChoices[] = {
    { "freeze", [] (const NimbEngine::Settings& s) { return (int) s.freeze; } },
    { "sync", [] (const NimbEngine::Settings& s) { return (int) s.sync; } },
    { "wetSolo", [] (const NimbEngine::Settings& s) { return (int) s.wetSolo; } },
    { "division", [] (const NimbEngine::Settings& s) { return (int) s.division; } },
    { "refined", [] (const NimbEngine::Settings& s) { return (int) s.refined; } },
    { "shape", [] (const NimbEngine::Settings& s) { return (int) s.shape; } },
    { "modulation.flow1Target", [] (const NimbEngine::Settings& s) { return (int) s.modulation.flow1Target; } },
    { "modulation.flow1Wave", [] (const NimbEngine::Settings& s) { return (int) s.modulation.flow1Wave; } },
    { "modulation.flow1Division", [] (const NimbEngine::Settings& s) { return (int) s.modulation.flow1Division; } },
    { "modulation.flow1Sync", [] (const NimbEngine::Settings& s) { return (int) s.modulation.flow1Sync; } },
    { "modulation.flow2Target", [] (const NimbEngine::Settings& s) { return (int) s.modulation.flow2Target; } },
    { "modulation.flow2Wave", [] (const NimbEngine::Settings& s) { return (int) s.modulation.flow2Wave; } },
    { "modulation.flow2Division", [] (const NimbEngine::Settings& s) { return (int) s.modulation.flow2Division; } },
    { "modulation.flow2Sync", [] (const NimbEngine::Settings& s) { return (int) s.modulation.flow2Sync; } },
    { "modulation.followTarget", [] (const NimbEngine::Settings& s) { return (int) s.modulation.followTarget; } },
    { "stutter.stutterOn", [] (const NimbEngine::Settings& s) { return (int) s.stutter.stutterOn; } },
    { "stutter.stutterSync", [] (const NimbEngine::Settings& s) { return (int) s.stutter.stutterSync; } },
    { "stutter.stutterPitchLock", [] (const NimbEngine::Settings& s) { return (int) s.stutter.stutterPitchLock; } },
    { "stutter.mode", [] (const NimbEngine::Settings& s) { return (int) s.stutter.mode; } },
    { "stutter.stutterDivision", [] (const NimbEngine::Settings& s) { return (int) s.stutter.stutterDivision; } },
    { "stutter.stutterRepeats", [] (const NimbEngine::Settings& s) { return (int) s.stutter.stutterRepeats; } },
    { "stutter.tremoloWave", [] (const NimbEngine::Settings& s) { return (int) s.stutter.tremoloWave; } },
    { "shimmer.interval", [] (const NimbEngine::Settings& s) { return (int) s.shimmer.interval; } },
    { "finalEffects.filterOn", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.filterOn; } },
    { "finalEffects.filterSync", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.filterSync; } },
    { "finalEffects.echoOn", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.echoOn; } },
    { "finalEffects.echoSync", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.echoSync; } },
    { "finalEffects.panOn", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.panOn; } },
    { "finalEffects.panSync", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.panSync; } },
    { "finalEffects.filterDivision", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.filterDivision; } },
    { "finalEffects.echoDivision", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.echoDivision; } },
    { "finalEffects.panDivision", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.panDivision; } },
    { "finalEffects.filterType", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.filterType; } },
    { "finalEffects.panShape", [] (const NimbEngine::Settings& s) { return (int) s.finalEffects.panShape; } },
};
