/*
 * Holds the factory content: thirty presets, three families, menu groups and one description per
 * preset, each kept in a function-local static that is built on its first call. The menu order is
 * derived from the groups. nimbFactoryValues builds a preset's full value list in layers: first
 * the family's base values, then the division and refined flags, then the family's refined rows
 * for presets from index 3 onward, and last the preset's own entries. Each preset's family index
 * selects a row of nimbPresetFamilies, and the other tables are indexed by preset position.
 * Adding, removing or reordering presets therefore means updating the groups and descriptions to
 * match.
 */
#include "NimbFactoryPresets.h"

// Returns a reference to a static vector, so callers may hold it for the life of the program.
const std::vector<NimbFactoryPreset>& nimbFactoryPresets()
{
    // The first three entries are the original presets. Each of them overrides only output, so the
    // rest of their sound comes from the family layer in nimbFactoryValues. Later entries list
    // only the ids they change from their family. Any id here that is missing from the list given
    // to nimbFactoryValues is ignored.
    static const std::vector<NimbFactoryPreset> presets {
        { "Veil", "Veil", "Keys / strings", 0, { { "output", -10.0f } } },
        { "Pulse", "Pulse", "Keys / plucks", 1, { { "output", -5.5f } } },
        { "Abyss", "Abyss", "Strings / voice", 2, { { "output", -7.8f } } },
        { "Moonlit Keys", "Veil", "Keys", 0,
          { { "transform", 0.62f }, { "space", 0.72f }, { "motion", 0.08f }, { "tone", 0.52f }, { "mix", 0.82f },
            { "grainLength", 0.8f }, { "grainSpread", 0.25f }, { "grainDensity", 1.3f }, { "predelay", 28.0f },
            { "lowCut", 110.0f }, { "output", -5.5f } } },
        { "Silk Strings", "Veil", "Strings", 0,
          { { "transform", 0.72f }, { "space", 0.8f }, { "motion", 0.12f }, { "tone", 0.46f }, { "mix", 0.9f },
            { "grainLength", 1.2f }, { "grainSpread", 0.45f }, { "grainDensity", 1.4f }, { "drift", 5.0f },
            { "driftRate", 0.12f }, { "width", 1.2f }, { "output", -2.9f } } },
        { "Breath of Glass", "Veil", "Voice", 0,
          { { "transform", 0.7f }, { "space", 0.77f }, { "motion", 0.1f }, { "tone", 0.57f }, { "mix", 0.88f },
            { "shimmer", 0.2f }, { "shimmerFeedback", 0.2f }, { "shimmerDamping", 4000.0f }, { "lowCut", 180.0f },
            { "highCut", 7500.0f }, { "output", -3.4f } } },
        { "Distant Lanterns", "Veil", "Plucks", 0,
          { { "transform", 0.55f }, { "space", 0.66f }, { "motion", 0.05f }, { "tone", 0.38f }, { "mix", 0.72f },
            { "grainSpread", 0.18f }, { "echoOn", 1.0f }, { "echoDivision", 11.0f }, { "echoMix", 0.2f },
            { "echoFeedback", 0.32f }, { "echoDamping", 2800.0f }, { "output", -6.4f } } },
        { "Cloud Choir", "Veil", "Voice", 0,
          { { "transform", 0.86f }, { "space", 0.9f }, { "motion", 0.08f }, { "tone", 0.45f }, { "mix", 0.96f },
            { "grainLength", 1.3f }, { "grainDensity", 1.45f }, { "shimmer", 0.27f }, { "shimmerFeedback", 0.23f },
            { "shimmerDamping", 3500.0f }, { "lowCut", 200.0f }, { "output", 0.9f } } },
        { "Weightless Bow", "Veil", "Strings", 0,
          { { "transform", 0.78f }, { "space", 0.76f }, { "motion", 0.1f }, { "tone", 0.42f }, { "mix", 0.91f },
            { "grainLength", 1.4f }, { "grainSpread", 0.2f }, { "drift", 8.0f }, { "driftRate", 0.1f },
            { "driftStereo", 0.7f }, { "panOn", 1.0f }, { "panSync", 0.0f }, { "panRate", 0.07f },
            { "panDepth", 0.4f }, { "output", -3.0f } } },
        { "Silver Rain", "Veil", "Percussion", 0,
          { { "transform", 0.57f }, { "space", 0.7f }, { "motion", 0.2f }, { "tone", 0.6f }, { "mix", 0.8f },
            { "grainLength", 0.45f }, { "grainSpread", 0.4f }, { "grainDensity", 1.3f }, { "predelay", 45.0f },
            { "echoOn", 1.0f }, { "echoDivision", 12.0f }, { "echoMix", 0.22f }, { "echoFeedback", 0.25f },
            { "output", -4.6f } } },
        { "Still Water", "Veil", "Keys", 0,
          { { "transform", 0.58f }, { "space", 0.86f }, { "motion", 0.0f }, { "tone", 0.38f }, { "mix", 0.82f },
            { "grainSpread", 0.1f }, { "grainLength", 1.25f }, { "grainDensity", 1.45f }, { "width", 0.85f },
            { "lowCut", 100.0f }, { "output", -5.7f } } },
        { "Soft Halo", "Veil", "Plucks", 0,
          { { "transform", 0.66f }, { "space", 0.82f }, { "motion", 0.07f }, { "tone", 0.43f }, { "mix", 0.9f },
            { "shimmer", 0.3f }, { "shimmerFeedback", 0.18f }, { "shimmerDamping", 3200.0f }, { "drift", 4.0f },
            { "driftRate", 0.13f }, { "grainSpread", 0.3f }, { "output", -3.0f } } },
        { "Clockwork Nimb", "Pulse", "Plucks", 1,
          { { "transform", 0.7f }, { "space", 0.5f }, { "motion", 0.7f }, { "tone", 0.5f }, { "mix", 0.85f },
            { "division", 0.0f }, { "grainLength", 0.55f }, { "grainSpread", 0.1f }, { "echoOn", 1.0f },
            { "echoDivision", 11.0f }, { "echoMix", 0.18f }, { "echoFeedback", 0.25f }, { "output", -4.9f } } },
        { "Lunar Steps", "Pulse", "Keys", 1,
          { { "transform", 0.75f }, { "space", 0.62f }, { "motion", 0.35f }, { "tone", 0.43f }, { "mix", 0.9f },
            { "stutterOn", 1.0f }, { "stutterDivision", 3.0f }, { "stutterDepth", 0.65f }, { "tremoloWave", 1.0f },
            { "panOn", 1.0f }, { "panDivision", 1.0f }, { "panDepth", 0.5f }, { "output", -0.3f } } },
        { "Woven Current", "Pulse", "Strings", 1,
          { { "transform", 0.84f }, { "space", 0.7f }, { "motion", 0.75f }, { "tone", 0.46f }, { "mix", 0.95f },
            { "division", 1.0f }, { "stereoPhase", 120.0f }, { "shape", 1.0f }, { "grainDensity", 1.4f },
            { "drift", 5.0f }, { "driftRate", 0.23f }, { "output", -0.8f } } },
        { "Paper Satellites", "Pulse", "Percussion", 1,
          { { "transform", 0.6f }, { "space", 0.45f }, { "motion", 0.55f }, { "tone", 0.62f }, { "mix", 0.75f },
            { "division", 4.0f }, { "grainLength", 0.3f }, { "grainSpread", 0.35f }, { "echoOn", 1.0f },
            { "echoDivision", 19.0f }, { "echoMix", 0.28f }, { "echoFeedback", 0.4f }, { "echoDamping", 3500.0f },
            { "output", -5.8f } } },
        { "Slow Orbit", "Pulse", "Voice", 1,
          { { "transform", 0.82f }, { "space", 0.8f }, { "motion", 0.65f }, { "tone", 0.4f }, { "mix", 0.95f },
            { "division", 3.0f }, { "shape", 0.0f }, { "panOn", 1.0f }, { "panDivision", 0.0f }, { "panDepth", 0.8f },
            { "lowCut", 180.0f }, { "drift", 7.0f }, { "output", 1.8f } } },
        { "Velvet Motor", "Pulse", "Plucks", 1,
          { { "transform", 0.7f }, { "space", 0.4f }, { "motion", 0.2f }, { "tone", 0.35f }, { "mix", 0.8f },
            { "stutterOn", 1.0f }, { "stutterDivision", 4.0f }, { "stutterDepth", 0.75f }, { "tremoloWave", 2.0f },
            { "drive", 2.0f }, { "filterOn", 1.0f }, { "filterCutoff", 2800.0f }, { "output", -4.1f } } },
        { "Tidal Signal", "Pulse", "Keys", 1,
          { { "transform", 0.78f }, { "space", 0.73f }, { "motion", 0.55f }, { "tone", 0.52f }, { "mix", 0.9f },
            { "division", 2.0f }, { "filterOn", 1.0f }, { "filterCutoff", 2400.0f }, { "filterDepth", 1.5f },
            { "filterSync", 1.0f }, { "filterDivision", 0.0f }, { "filterResonance", 0.8f }, { "output", -3.0f } } },
        { "Ember Sequence", "Pulse", "Percussion", 1,
          { { "transform", 0.64f }, { "space", 0.5f }, { "motion", 0.3f }, { "tone", 0.43f }, { "mix", 0.83f },
            { "grainLength", 0.4f }, { "grainSpread", 0.2f }, { "stutterOn", 1.0f }, { "stutterDivision", 11.0f },
            { "stutterDepth", 0.55f }, { "echoOn", 1.0f }, { "echoDivision", 3.0f }, { "echoMix", 0.22f },
            { "echoFeedback", 0.3f }, { "output", -2.6f } } },
        { "Night Transit", "Pulse", "Strings", 1,
          { { "transform", 0.85f }, { "space", 0.67f }, { "motion", 0.8f }, { "tone", 0.38f }, { "mix", 0.96f },
            { "division", 2.0f }, { "stereoPhase", 90.0f }, { "echoOn", 1.0f }, { "echoDivision", 2.0f },
            { "echoMix", 0.2f }, { "echoDamping", 2400.0f }, { "panOn", 1.0f }, { "panDivision", 0.0f },
            { "panDepth", 0.4f }, { "output", 0.3f } } },
        { "Black Chamber", "Abyss", "Keys", 2,
          { { "transform", 0.94f }, { "space", 0.94f }, { "motion", 0.15f }, { "tone", 0.23f }, { "mix", 1.0f },
            { "grainLength", 1.4f }, { "grainDensity", 1.4f }, { "lowCut", 100.0f }, { "highCut", 4200.0f },
            { "drift", 9.0f }, { "driftRate", 0.07f }, { "output", 0.3f } } },
        { "Submerged Voices", "Abyss", "Voice", 2,
          { { "transform", 0.92f }, { "space", 0.87f }, { "motion", 0.25f }, { "tone", 0.2f }, { "mix", 1.0f },
            { "grainLength", 1.25f }, { "grainSpread", 0.7f }, { "lowCut", 220.0f }, { "highCut", 3500.0f },
            { "filterOn", 1.0f }, { "filterCutoff", 1600.0f }, { "filterDepth", 0.6f }, { "filterRate", 0.08f },
            { "output", 0.2f } } },
        { "Hollow Corridor", "Abyss", "Percussion", 2,
          { { "transform", 0.78f }, { "space", 0.72f }, { "motion", 0.2f }, { "tone", 0.29f }, { "mix", 0.94f },
            { "grainLength", 0.6f }, { "grainSpread", 0.6f }, { "predelay", 80.0f }, { "echoOn", 1.0f },
            { "echoSync", 0.0f }, { "echoTime", 720.0f }, { "echoMix", 0.32f }, { "echoFeedback", 0.5f },
            { "echoDamping", 2200.0f }, { "output", -0.9f } } },
        { "Ashen Bow", "Abyss", "Strings", 2,
          { { "transform", 0.95f }, { "space", 0.88f }, { "motion", 0.18f }, { "tone", 0.26f }, { "mix", 1.0f },
            { "grainLength", 1.5f }, { "grainDensity", 1.45f }, { "drift", 15.0f }, { "driftRate", 0.1f },
            { "driftRandom", 0.8f }, { "lowCut", 130.0f }, { "output", 0.5f } } },
        { "Distant Omen", "Abyss", "Plucks", 2,
          { { "transform", 0.87f }, { "space", 0.8f }, { "motion", 0.15f }, { "tone", 0.27f }, { "mix", 0.97f },
            { "grainSpread", 0.9f }, { "echoOn", 1.0f }, { "echoDivision", 1.0f }, { "echoMix", 0.3f },
            { "echoFeedback", 0.48f }, { "echoDamping", 1800.0f }, { "panOn", 1.0f }, { "panSync", 0.0f },
            { "panRate", 0.05f }, { "panDepth", 0.5f }, { "output", 0.7f } } },
        { "Ghost Harmonics", "Abyss", "Voice", 2,
          { { "transform", 0.95f }, { "space", 0.93f }, { "motion", 0.1f }, { "tone", 0.32f }, { "mix", 1.0f },
            { "shimmer", 0.23f }, { "shimmerInterval", 0.0f }, { "shimmerFeedback", 0.27f },
            { "shimmerDamping", 2800.0f }, { "drift", 10.0f }, { "driftRate", 0.08f }, { "lowCut", 240.0f },
            { "output", 0.5f } } },
        { "Below the Ice", "Abyss", "Keys", 2,
          { { "transform", 0.91f }, { "space", 0.84f }, { "motion", 0.35f }, { "tone", 0.24f }, { "mix", 1.0f },
            { "division", 3.0f }, { "grainLength", 1.1f }, { "filterOn", 1.0f }, { "filterCutoff", 1400.0f },
            { "filterResonance", 1.2f }, { "filterDepth", 0.8f }, { "filterRate", 0.05f }, { "output", -1.8f } } },
        { "Falling Embers", "Abyss", "Percussion", 2,
          { { "transform", 0.84f }, { "space", 0.86f }, { "motion", 0.3f }, { "tone", 0.3f }, { "mix", 0.95f },
            { "grainLength", 0.5f }, { "grainSpread", 0.8f }, { "grainDensity", 1.2f }, { "echoOn", 1.0f },
            { "echoDivision", 10.0f }, { "echoMix", 0.24f }, { "echoFeedback", 0.42f }, { "echoDamping", 2600.0f },
            { "output", -1.5f } } },
        { "Endless Dusk", "Abyss", "Strings", 2,
          { { "transform", 0.97f }, { "space", 0.96f }, { "motion", 0.1f }, { "tone", 0.28f }, { "mix", 1.0f },
            { "grainLength", 1.5f }, { "grainSpread", 0.4f }, { "grainDensity", 1.5f }, { "drift", 6.0f },
            { "driftRate", 0.06f }, { "shimmer", 0.15f }, { "shimmerDamping", 3000.0f },
            { "shimmerFeedback", 0.15f }, { "output", -3.0f } } },
    };
    return presets;
}

// Each group names a menu section and lists preset indices. Across all groups, each index from 0
// to 29 appears exactly once.
const std::vector<NimbPresetGroup>& nimbPresetGroups()
{
    // Indices point into nimbFactoryPresets, so reordering the presets silently moves entries
    // between groups.
    static const std::vector<NimbPresetGroup> groups {
        { "Piano", { 3, 10, 21, 27 } },
        { "Electric Piano", { 13, 18 } },
        { "Bells & Resonant Plucks", { 11, 6, 12, 17, 25 } },
        { "Sustained Textures", { 4, 5, 7, 8, 14, 16, 20, 22, 24, 26, 29 } },
        { "Experimental / Percussion", { 9, 15, 19, 23, 28 } },
        { "Original Classics", { 0, 1, 2 } },
    };
    return groups;
}

// Indexed by each preset's family index. nimbFactoryValues reads the family's transform, space,
// motion, tone, mix and output from this row.
const std::vector<NimbPresetFamily>& nimbPresetFamilies()
{
    static const std::vector<NimbPresetFamily> families {
        { "Veil", 0.68f, 0.78f, 0.15f, 0.40f, 0.90f, -3.0f, "Soft / Airy" },
        { "Pulse", 0.82f, 0.58f, 0.86f, 0.47f, 0.92f, -3.0f, "Pulse / Moving" },
        { "Abyss", 0.94f, 0.90f, 0.36f, 0.26f, 1.00f, -3.0f, "Dark / Deep" },
    };
    return families;
}

// Flattens the groups into one list in menu order. Because every preset sits in exactly one group,
// the result holds all thirty indices once each, starting with 3, 10, 21 and 27 and ending with 0,
// 1 and 2.
const std::vector<int>& nimbPresetMenuOrder()
{
    // The lambda runs once, on the first call, and builds the list from the group table, so the
    // order cannot drift from the groups.
    static const std::vector<int> order = []
    {
        std::vector<int> all;
        for (const auto& group : nimbPresetGroups())
            all.insert (all.end(), group.indices.begin(), group.indices.end());
        return all;
    }();
    return order;
}

// Keeps index lookups in bounds. With thirty presets, -1 becomes 0 and 99 becomes 29.
int nimbClampPresetIndex (int index) noexcept
{
    return juce::jlimit (0, (int) nimbFactoryPresets().size() - 1, index);
}

// Uses the same clamped index as the presets, so the array below must have at least as many
// entries as nimbFactoryPresets. It is in the same order: entry 3 describes Moonlit Keys.
juce::String nimbPresetDescription (int index)
{
    static const char* const descriptions[] = {
        "Original soft cloud. A broad starting point for keys and strings.",
        "Original rhythmic cloud. Strong movement for keys and plucks.",
        "Original dark atmosphere. Long, distant textures.",
        "A clear piano attack opening into a soft, luminous tail.",
        "Slow string layers with a soft edge and gentle pitch movement.",
        "A smooth sustained bed with softened upper harmonics.",
        "Distant plucks with space between the original note and its echo.",
        "A spacious, floating voice-like cloud with a restrained shimmer.",
        "Wide, slow bow textures with gentle drifting pitch.",
        "Small sparkling fragments around bright attacks.",
        "Quiet piano space with a steady, unhurried tail.",
        "Soft halos around bells and plucks, with a little harmonic light.",
        "Rhythmic nimb for electric piano, with a defined pulse.",
        "Measured piano movement and a luminous afterimage.",
        "A wide, moving sustained layer with subtle pitch drift.",
        "Short fragments and soft echoes for rhythmic material.",
        "A slowly orbiting, spacious texture with stereo motion.",
        "A darker pulse with soft-square tremolo and a warm edge.",
        "Electric-piano waves shaped by a moving filter.",
        "Repeated fragments and a short echo for deliberate rhythm.",
        "A wide string pulse travelling through stereo echoes.",
        "A deep, dark piano chamber with long fragments.",
        "A submerged, filtered cloud with a soft upper edge.",
        "Spaced attacks and long echoes in a hollow chamber.",
        "A dark sustained bow with pronounced organic pitch movement.",
        "Distant plucks, filtered repeats and very slow panning.",
        "Soft fifth harmonics floating over a dark sustained bed.",
        "Muted piano texture behind a slow-moving filter.",
        "Scattered short fragments with soft, trailing echoes.",
        "Endless string layers sinking slowly into a dark, faintly shimmering dusk.",
    };
    // An out-of-range index returns the first or last description rather than failing.
    return descriptions[nimbClampPresetIndex (index)];
}

namespace
{
// Replaces only the first entry with a matching id, and adds nothing. The list passed in must
// therefore already contain every id a preset may set; an unknown id changes nothing and raises no
// error.
void assign (NimbValueList& values, const juce::String& id, float value)
{
    for (auto& entry : values)
        if (entry.first == id)
        {
            entry.second = value;
            return;
        }
}

/** Refined-mode values of one family, applied to every preset after the
    three Original Classics. */
void applyRefinedFamily (NimbValueList& values, int familyIndex)
{
    // One row per parameter, with a column for each family in family-index order.
    struct Row { const char* id; float veil, pulse, abyss; };
    static const Row rows[] = {
        { "spaceTail", 5.5f, 3.8f, 10.0f },  { "spaceSwell", 0.0f, 0.0f, 260.0f },
        { "spaceDuck", 0.12f, 0.30f, 0.12f }, { "grainShape", 0.35f, 0.65f, 0.35f },
        { "transient", 0.20f, 0.40f, 0.20f }, { "flow1Target", 1.0f, 3.0f, 1.0f },
        { "flow1Depth", 0.06f, 0.18f, 0.06f }, { "flow1Wave", 2.0f, 2.0f, 2.0f },
        { "flow2Target", 3.0f, 3.0f, 3.0f },  { "flow2Depth", 0.08f, 0.08f, 0.08f },
    };
    // Family index 0 takes the veil column, 1 the pulse column, and any other index the abyss
    // column. For family 1, flow1Target becomes 3.0 and spaceTail 3.8.
    for (const auto& row : rows)
        assign (values, row.id, familyIndex == 0 ? row.veil : familyIndex == 1 ? row.pulse : row.abyss);
}
} // namespace

// Takes the list by value and returns the edited copy, so the caller's list is untouched. The
// caller supplies the base, usually a full list of ids with values. Layers are applied in this
// order, and each later one wins.
NimbValueList nimbFactoryValues (int index, NimbValueList values)
{
    // The index is clamped, so an out-of-range request yields the first or last preset instead of
    // reading past the table.
    index = nimbClampPresetIndex (index);
    const auto& preset = nimbFactoryPresets()[(size_t) index];
    const auto& family = nimbPresetFamilies()[(size_t) preset.familyIndex];

    // Base layer: the family's six main values replace whatever the caller passed for those ids.
    assign (values, "transform", family.transform);
    assign (values, "space", family.space);
    assign (values, "motion", family.motion);
    assign (values, "tone", family.tone);
    assign (values, "mix", family.mix);
    assign (values, "output", family.output);
    // Family 1 starts at division 1 and the others at division 2. A preset's own entry can still
    // replace this: Clockwork Nimb sets division to 0.
    assign (values, "division", preset.familyIndex == 1 ? 1.0f : 2.0f);
    // The first three presets run with refined off. Every later preset runs with it on and also
    // takes its family's refined rows.
    assign (values, "refined", index < 3 ? 0.0f : 1.0f);
    if (index >= 3)
        applyRefinedFamily (values, preset.familyIndex);
    // Applied last, so the preset's own values override every earlier layer. For Moonlit Keys,
    // family 0's transform is replaced by 0.62. For the preset Veil, only output changes, to -10.
    for (const auto& [id, value] : preset.values)
        assign (values, id, value);
    return values;
}
