/*
 * Turns the parameter tree into the engine's settings record once per block. The constructor walks
 * the field table below and resolves each id into a Source holding the raw-value pointer, the
 * default in real units and the range, so read() does no lookups. read() then calls each field's
 * converter in table order on a default-constructed record, and sets the stutter mode and wet-solo
 * flag itself. The constructor must see every id in the table, plus the two stutter-mode ids,
 * present in the tree.
 */
#include "NimbSettingsReader.h"
#include "NimbParameters.h"

#include <cmath>

namespace
{
using S = NimbEngine::Settings;

// Switch threshold for the fields that use it: 0.5 counts as off and 0.51 as on. Fields that
// compare with != 0.0f instead treat 0.3 as on, while this gives off.
inline bool on (float v) noexcept { return v > 0.5f; }
// Choice parameters arrive as floats and are truncated toward zero, so 2.9 gives 2. Any rounding
// has to happen before this point.
inline int index (float v) noexcept { return (int) v; }

// One row of the table: a parameter id and a captureless lambda that writes the converted value
// into its field. Plain function pointers are enough here, and the constructor copies them into
// the reader's own list.
struct FieldSource
{
    // Must name a parameter in the tree, because source() looks it up by this id.
    const char* id;
    // Receives a value already made finite and clamped by Source::read, and only has to convert it
    // and store it.
    void (*apply) (S&, float);
};

// Which parameter fills which field, with its conversion. The rhythm mode
// combines two parameters and is set after the table.
const FieldSource fieldSources[] = {
    { "transform", [] (S& s, float v) { s.transform = v; } },
    { "space", [] (S& s, float v) { s.space = v; } },
    { "motion", [] (S& s, float v) { s.motion = v; } },
    { "tone", [] (S& s, float v) { s.tone = v; } },
    { "mix", [] (S& s, float v) { s.mix = v; } },
    { "output", [] (S& s, float v) { s.outputGain = nimbOutputGain (v); } },
    { "freeze", [] (S& s, float v) { s.freeze = on (v); } },
    { "sync", [] (S& s, float v) { s.sync = on (v); } },
    { "division", [] (S& s, float v) { s.division = index (v); } },
    { "decay", [] (S& s, float v) { s.decay = v; } },
    { "predelay", [] (S& s, float v) { s.predelay = v; } },
    { "width", [] (S& s, float v) { s.width = v; } },
    { "motionRate", [] (S& s, float v) { s.motionRate = v; } },
    { "motionPhase", [] (S& s, float v) { s.motionPhase = v; } },
    { "stereoPhase", [] (S& s, float v) { s.stereoPhase = v; } },
    { "lowCut", [] (S& s, float v) { s.lowCut = v; } },
    { "highCut", [] (S& s, float v) { s.highCut = v; } },
    { "drive", [] (S& s, float v) { s.drive = v; } },
    { "grainLength", [] (S& s, float v) { s.grainLength = v; } },
    { "grainSpread", [] (S& s, float v) { s.grainSpread = v; } },
    { "grainDensity", [] (S& s, float v) { s.grainDensity = v; } },
    { "refined", [] (S& s, float v) { s.refined = on (v); } },
    { "grainShape", [] (S& s, float v) { s.grainShape = v; } },
    { "grainPosition", [] (S& s, float v) { s.grainPosition = v; } },
    { "transient", [] (S& s, float v) { s.transient = v; } },
    { "motionBreath", [] (S& s, float v) { s.motionBreath = v; } },
    { "shimmerSilk", [] (S& s, float v) { s.shimmerSilk = v; } },
    { "shimmerLow", [] (S& s, float v) { s.shimmerLow = v; } },
    { "spaceTail", [] (S& s, float v) { s.spaceSettings.tail = v; } },
    { "spaceSize", [] (S& s, float v) { s.spaceSettings.size = v; } },
    { "spaceDamping", [] (S& s, float v) { s.spaceSettings.damping = v; } },
    { "spaceDiffusion", [] (S& s, float v) { s.spaceSettings.diffusion = v; } },
    { "spaceSwell", [] (S& s, float v) { s.spaceSettings.swell = v; } },
    { "spaceDuck", [] (S& s, float v) { s.spaceSettings.duck = v; } },
    { "spaceRelease", [] (S& s, float v) { s.spaceSettings.release = v; } },
    { "flow1Target", [] (S& s, float v) { s.modulation.flow1Target = index (v); } },
    { "flow1Wave", [] (S& s, float v) { s.modulation.flow1Wave = index (v); } },
    { "flow1Division", [] (S& s, float v) { s.modulation.flow1Division = index (v); } },
    { "flow1Rate", [] (S& s, float v) { s.modulation.flow1Rate = v; } },
    { "flow1Depth", [] (S& s, float v) { s.modulation.flow1Depth = v; } },
    { "flow1Sync", [] (S& s, float v) { s.modulation.flow1Sync = v != 0.0f; } },
    { "flow2Target", [] (S& s, float v) { s.modulation.flow2Target = index (v); } },
    { "flow2Wave", [] (S& s, float v) { s.modulation.flow2Wave = index (v); } },
    { "flow2Division", [] (S& s, float v) { s.modulation.flow2Division = index (v); } },
    { "flow2Rate", [] (S& s, float v) { s.modulation.flow2Rate = v; } },
    { "flow2Depth", [] (S& s, float v) { s.modulation.flow2Depth = v; } },
    { "flow2Sync", [] (S& s, float v) { s.modulation.flow2Sync = v != 0.0f; } },
    { "followTarget", [] (S& s, float v) { s.modulation.followTarget = index (v); } },
    { "followDepth", [] (S& s, float v) { s.modulation.followDepth = v; } },
    { "followAttack", [] (S& s, float v) { s.modulation.followAttack = v; } },
    { "followRelease", [] (S& s, float v) { s.modulation.followRelease = v; } },
    { "followSensitivity", [] (S& s, float v) { s.modulation.followSensitivity = v; } },
    { "shape", [] (S& s, float v) { s.shape = index (v); } },
    { "stutterOn", [] (S& s, float v) { s.stutter.stutterOn = on (v); } },
    { "stutterSync", [] (S& s, float v) { s.stutter.stutterSync = on (v); } },
    { "stutterPitchLock", [] (S& s, float v) { s.stutter.stutterPitchLock = on (v); } },
    { "stutterDivision", [] (S& s, float v) { s.stutter.stutterDivision = index (v); } },
    { "stutterRepeats", [] (S& s, float v) { s.stutter.stutterRepeats = index (v); } },
    { "tremoloWave", [] (S& s, float v) { s.stutter.tremoloWave = index (v); } },
    { "stutterRate", [] (S& s, float v) { s.stutter.stutterRate = v; } },
    { "stutterDepth", [] (S& s, float v) { s.stutter.stutterDepth = v; } },
    { "stutterDuty", [] (S& s, float v) { s.stutter.stutterDuty = v; } },
    { "stutterEdge", [] (S& s, float v) { s.stutter.stutterEdge = v; } },
    { "shimmer", [] (S& s, float v) { s.shimmer.amount = v; } },
    { "shimmerFeedback", [] (S& s, float v) { s.shimmer.feedback = v; } },
    { "shimmerDamping", [] (S& s, float v) { s.shimmer.damping = v; } },
    { "shimmerInterval", [] (S& s, float v) { s.shimmer.interval = index (v); } },
    { "drift", [] (S& s, float v) { s.drift.depth = v; } },
    { "driftRate", [] (S& s, float v) { s.drift.rate = v; } },
    { "driftRandom", [] (S& s, float v) { s.drift.wander = v; } },
    { "driftStereo", [] (S& s, float v) { s.drift.stereo = v; } },
    { "filterOn", [] (S& s, float v) { s.finalEffects.filterOn = v != 0.0f; } },
    { "filterSync", [] (S& s, float v) { s.finalEffects.filterSync = v != 0.0f; } },
    { "echoOn", [] (S& s, float v) { s.finalEffects.echoOn = v != 0.0f; } },
    { "echoSync", [] (S& s, float v) { s.finalEffects.echoSync = v != 0.0f; } },
    { "panOn", [] (S& s, float v) { s.finalEffects.panOn = v != 0.0f; } },
    { "panSync", [] (S& s, float v) { s.finalEffects.panSync = v != 0.0f; } },
    { "filterDivision", [] (S& s, float v) { s.finalEffects.filterDivision = index (v); } },
    { "echoDivision", [] (S& s, float v) { s.finalEffects.echoDivision = index (v); } },
    { "panDivision", [] (S& s, float v) { s.finalEffects.panDivision = index (v); } },
    { "filterType", [] (S& s, float v) { s.finalEffects.filterType = index (v); } },
    { "panShape", [] (S& s, float v) { s.finalEffects.panShape = index (v); } },
    { "filterCutoff", [] (S& s, float v) { s.finalEffects.filterCutoff = v; } },
    { "filterResonance", [] (S& s, float v) { s.finalEffects.filterResonance = v; } },
    { "filterDepth", [] (S& s, float v) { s.finalEffects.filterDepth = v; } },
    { "filterRate", [] (S& s, float v) { s.finalEffects.filterRate = v; } },
    { "echoTime", [] (S& s, float v) { s.finalEffects.echoTime = v; } },
    { "echoFeedback", [] (S& s, float v) { s.finalEffects.echoFeedback = v; } },
    { "echoDamping", [] (S& s, float v) { s.finalEffects.echoDamping = v; } },
    { "echoMix", [] (S& s, float v) { s.finalEffects.echoMix = v; } },
    { "echoPingPong", [] (S& s, float v) { s.finalEffects.echoPingPong = v; } },
    { "panRate", [] (S& s, float v) { s.finalEffects.panRate = v; } },
    { "panDepth", [] (S& s, float v) { s.finalEffects.panDepth = v; } },
};
} // namespace

// Keeps a reference to the tree, so the tree must outlive the reader. The parameters must already
// exist when this runs.
NimbSettingsReader::NimbSettingsReader (juce::AudioProcessorValueTreeState& treeState) : state (treeState)
{
    // Fields keep the table's order. A field written by two rows would take the later row's value.
    for (const auto& field : fieldSources)
        fields.emplace_back (source (field.id), field.apply);
    // These two are resolved separately because no single row can fill the stutter mode: read()
    // combines them.
    tremoloEnabled = source ("tremoloEnabled");
    stutterMode = source ("stutterMode");
}

// Builds a Source from the parameter's raw value, its default and its range, so every later read
// is clamped against that range.
NimbSettingsReader::Source NimbSettingsReader::source (const char* id) const
{
    auto* parameter = state.getParameter (id);
    // A missing id stops only debug builds, and the next line uses the pointer.
    jassert (parameter != nullptr);
    const auto& range = parameter->getNormalisableRange();
    // getDefaultValue is normalised to 0..1, while the raw value is in real units, so the default
    // is converted first. For a linear range of 0..10 with a normalised default of 0.3, the
    // fallback is 3.
    return { state.getRawParameterValue (id), parameter->convertFrom0to1 (parameter->getDefaultValue()),
             range.start, range.end };
}

// Non-finite values (NaN or ±infinity) are replaced by the default before clamping. With the range
// 0..1, 1.7 reads as 1, -0.2 as 0, and NaN as the fallback clamped to the range.
float NimbSettingsReader::Source::read() const noexcept
{
    const float v = value->load();
    return juce::jlimit (low, high, std::isfinite (v) ? v : fallback);
}

// Every call returns a fresh record, so fields missing from the table keep the record's own
// defaults and nothing carries over from the last block.
NimbEngine::Settings NimbSettingsReader::read (bool wetSolo) const noexcept
{
    NimbEngine::Settings settings;
    for (const auto& [value, apply] : fields)
        apply (settings, value.read());
    // Tremolo overrides the stutter mode. With tremoloEnabled at 1, the mode is 2 whatever
    // stutterMode holds. With it at 0 and stutterMode at 1.0, the mode is 1.
    settings.stutter.mode = on (tremoloEnabled.read()) ? 2 : index (stutterMode.read());
    settings.wetSolo = wetSolo;
    return settings;
}
