/*
 * Checks the factory preset tables as NimbProcessor exposes them, where presetValues gives the
 * complete list of parameter ID and value pairs for a preset index. asMap turns that list into a
 * lookup, and defaultOf reads a parameter's default in its own units for comparison. Tests pin
 * documented values and require every override to name a real parameter within its range. They
 * also check menu order, groups and descriptions, then render a demo phrase through all 30 presets
 * to check finiteness and level.
 */
#include "NimbRender.h"
#include "helpers/NimbTestSignals.h"
#include "plugin/NimbParameters.h"
#include "plugin/NimbProcessor.h"
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{
// Later pairs with the same ID overwrite earlier ones.
std::map<juce::String, float> asMap (const NimbValueList& values)
{
    std::map<juce::String, float> m;
    for (const auto& [id, value] : values)
        m[id] = value;
    return m;
}

// convertFrom0to1 maps the normalised default back to real units, the same units presetValues
// reports.
float defaultOf (NimbProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameters().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}
} // namespace

TEST (NimbFactoryPresets, ValuesOfTheDocumentedPresets)
{
    NimbProcessor p;
    const auto veil = asMap (p.presetValues (0));
    const std::pair<const char*, float> veilExpected[] = { { "transform", 0.68f }, { "space", 0.78f }, { "motion", 0.15f },
                                                           { "tone", 0.40f },      { "mix", 0.90f },   { "output", -10.0f },
                                                           { "division", 2.0f },   { "refined", 0.0f } };
    for (const auto& [id, value] : veilExpected)
        EXPECT_FLOAT_EQ (veil.at (id), value) << id;
    // Apart from the refined switch itself, every refined-only control in preset 0 must sit at its
    // default.
    for (const auto& id : nimbRefinedIDs)
        if (id != "refined")
            EXPECT_FLOAT_EQ (veil.at (id), defaultOf (p, id)) << id;

    const auto moonlit = asMap (p.presetValues (3));
    const std::pair<const char*, float> moonlitExpected[] = { { "refined", 1.0f },     { "spaceTail", 5.5f },
                                                              { "flow1Wave", 2.0f },   { "flow2Target", 3.0f },
                                                              { "flow2Depth", 0.08f }, { "transform", 0.62f } };
    for (const auto& [id, value] : moonlitExpected)
        EXPECT_FLOAT_EQ (moonlit.at (id), value) << id;

    EXPECT_FLOAT_EQ (asMap (p.presetValues (12)).at ("division"), 0.0f); // its own value beats Pulse's 1
    // Out-of-range indices clamp: negatives give preset 0, and anything past the end gives preset
    // 29.
    EXPECT_EQ (p.presetValues (-4), p.presetValues (0));
    EXPECT_EQ (p.presetValues (99), p.presetValues (29));
}

TEST (NimbFactoryPresets, EveryPresetNamesRealParametersWithinTheirRanges)
{
    NimbProcessor p;
    ASSERT_EQ (nimbFactoryPresets().size(), 30u);
    // Preset 0's complete list serves as the set of known parameter IDs.
    const auto ids = asMap (p.presetValues (0));
    for (size_t n = 0; n < nimbFactoryPresets().size(); ++n)
    {
        const auto& preset = nimbFactoryPresets()[n];
        // A preset's family string must equal the name of the family its familyIndex selects.
        EXPECT_EQ (juce::String (preset.family), nimbPresetFamilies()[(size_t) preset.familyIndex].name) << preset.name;
        // An override with a misspelt ID would silently do nothing.
        for (const auto& [id, value] : preset.values)
            EXPECT_EQ (ids.count (id), 1u) << preset.name << ": " << id;

        const auto values = p.presetValues ((int) n);
        // Every preset resolves to a full list of the same length, not only its overrides.
        ASSERT_EQ (values.size(), ids.size());
        for (const auto& [id, value] : values)
        {
            const auto range = p.parameters().getParameter (id)->getNormalisableRange();
            // Each resolved value must lie inside the parameter's normalisable range, bounds
            // included.
            EXPECT_TRUE (value >= range.start && value <= range.end) << preset.name << ": " << id << " = " << value;
        }
    }
}

TEST (NimbFactoryPresets, GroupsHoldEveryPresetOnceInMenuOrder)
{
    const auto& order = nimbPresetMenuOrder();
    ASSERT_EQ (order.size(), 30u);
    // A set of the same size shows the 30 entries are distinct.
    EXPECT_EQ (std::set<int> (order.begin(), order.end()).size(), 30u);
    EXPECT_EQ (std::vector<int> (order.begin(), order.begin() + 6), (std::vector<int> { 3, 10, 21, 27, 13, 18 }));
    EXPECT_EQ (std::vector<int> (order.end() - 4, order.end()), (std::vector<int> { 28, 0, 1, 2 }));
    ASSERT_EQ (nimbPresetGroups().size(), 6u);
    EXPECT_STREQ (nimbPresetGroups().back().name, "Original Classics");
}

TEST (NimbFactoryPresets, DescriptionsBelongToTheirPresets)
{
    std::set<juce::String> seen;
    for (int n = 0; n < 30; ++n)
        seen.insert (nimbPresetDescription (n));
    // Thirty distinct strings mean no two presets share a description.
    EXPECT_EQ (seen.size(), 30u);
    struct Case { int preset; const char* words; };
    const Case cases[] = { { 3, "piano attack" },     { 6, "Distant plucks" },    { 7, "voice-like" },
                           { 16, "orbiting" },        { 17, "soft-square tremolo" }, { 26, "fifth harmonics" },
                           { 28, "Scattered short" }, { 29, "string" } };
    for (const auto& c : cases)
        EXPECT_TRUE (nimbPresetDescription (c.preset).contains (c.words)) << c.preset << ": " << nimbPresetDescription (c.preset);
    // Index 40 clamps to the last preset's description.
    EXPECT_EQ (nimbPresetDescription (40), nimbPresetDescription (29));
}

TEST (NimbFactoryPresets, EveryPresetPlaysFiniteAtASaneLevel)
{
    // A few seconds of piano-like notes through each preset: the output must
    // stay finite, clearly audible and below +6 dBFS.
    const auto phrase = NimbRender::demoPhrase (48000.0);
    const int length = 3 * 48000;
    for (int n = 0; n < 30; ++n)
    {
        NimbProcessor p;
        for (const auto& [id, value] : p.presetValues (n))
        {
            auto* parameter = p.parameters().getParameter (id);
            // Values go in through the normalised host interface, as a host would set them.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        p.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> audio (2, length);
        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, 0, phrase, c, 0, length);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += 512)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (512, length - start));
            p.processBlock (block, midi);
        }
        const auto name = nimbFactoryPresets()[(size_t) n].name;
        ASSERT_TRUE (NimbTestSignals::allFinite (audio)) << name;
        // A peak of 2.0 is about +6 dBFS; 0.003 is the lowest accepted RMS.
        EXPECT_LT (NimbTestSignals::peak (audio), 2.0f) << name;
        EXPECT_GT (NimbTestSignals::rms (audio, 0, 48000, length - 48000), 0.003) << name;
    }
}
