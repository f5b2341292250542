/*
 * Checks the processor's parameter table and the conversions built on it. The first test checks
 * the total count, spot rows by index for ID, name and version hint, and the number of version-2
 * parameters. It also checks that nimbRefinedIDs matches the last 31 parameters in order. Other
 * tests compare ranges, skews and defaults, and check how the settings reader turns raw values
 * into gains, mode numbers and divisions.
 */
#include "plugin/NimbParameters.h"
#include "plugin/NimbProcessor.h"
#include <gtest/gtest.h>

namespace
{
// For a parameter that is not ranged this returns nullptr, and so does juce::Array's operator[]
// for an index outside the array.
juce::RangedAudioParameter* parameterAt (NimbProcessor& p, int index)
{
    return dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
}
} // namespace

TEST (NimbParameters, OrderIdsAndVersionHints)
{
    NimbProcessor processor;
    ASSERT_EQ (processor.getParameters().size(), 101);

    // Spot checks along the table: index, id, name.
    struct Row { int index; const char* id; const char* name; int version; };
    const Row rows[] = { { 0, "transform", "Transform", 1 },      { 5, "output", "Output", 1 },
                         { 32, "tremoloEnabled", "Tremolo Mode", 1 }, { 48, "filterOn", "filterOn", 1 },
                         { 70, "refined", "Refined Character", 2 }, { 84, "flow1Target", "Flow 1 Target", 2 },
                         { 88, "flow1Rate", "Flow 1 Rate", 1 },      { 100, "followSensitivity", "Follow Sensitivity", 1 } };
    for (const auto& row : rows)
    {
        auto* p = parameterAt (processor, row.index);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getVersionHint(), row.version) << row.id;
    }

    int versionTwo = 0;
    for (auto* p : processor.getParameters())
        versionTwo += p->getVersionHint() == 2 ? 1 : 0;
    // Of the 101 parameters, 10 carry version hint 2.
    EXPECT_EQ (versionTwo, 10);

    // The Refined IDs are exactly the last 31 parameters, in order.
    ASSERT_EQ (nimbRefinedIDs.size(), 31);
    // Indices 70 to 100 are 31 entries, so the list has to end exactly at the last parameter.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ (parameterAt (processor, 70 + i)->paramID, nimbRefinedIDs[i]);
}

TEST (NimbParameters, RangesAndDefaults)
{
    NimbProcessor processor;
    struct Case { const char* id; float min, max, defaultValue, skew; };
    const Case cases[] = {
        { "output", -24.0f, 6.0f, -3.0f, 1.0f },     { "motionRate", 0.02f, 20.0f, 0.37f, 0.25f },
        { "highCut", 400.0f, 20000.0f, 20000.0f, 0.35f }, { "stutterRepeats", 2.0f, 16.0f, 4.0f, 1.0f },
        { "spaceTail", 0.4f, 30.0f, 5.5f, 0.4f },    { "division", 0.0f, 25.0f, 2.0f, 1.0f },
        { "echoDivision", 0.0f, 23.0f, 11.0f, 1.0f }, { "flow1Division", 0.0f, 25.0f, 9.0f, 1.0f },
        { "reverseDivision", 0.0f, 4.0f, 2.0f, 1.0f }, { "refined", 0.0f, 1.0f, 1.0f, 1.0f },
        { "followTarget", 0.0f, 6.0f, 0.0f, 1.0f },   { "flow1Depth", -1.0f, 1.0f, 0.25f, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto* p = processor.parameters().getParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        const auto range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.min) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.max) << c.id;
        EXPECT_NEAR (range.skew, c.skew, 1e-6) << c.id;
        // The default is stored normalised, so it is mapped back to the real range before the
        // comparison.
        EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), c.defaultValue, 1e-4) << c.id;
        EXPECT_NEAR (processor.parameterValue (c.id), c.defaultValue, 1e-4) << c.id;
    }
}

TEST (NimbParameters, Conversions)
{
    // The formula is 10^(dB / 20): -3 dB gives about 0.708, which is also the 0.70795 the reader
    // reports for the default Output.
    EXPECT_NEAR (nimbOutputGain (-3.0f), std::pow (10.0f, -0.15f), 1e-6);
    // -100 dB and anything below it give an exact zero instead of a tiny gain.
    EXPECT_EQ (nimbOutputGain (-100.0f), 0.0f);
    EXPECT_EQ (nimbOutputGain (-150.0f), 0.0f);
    EXPECT_FLOAT_EQ (nimbOutputGain (0.0f), 1.0f);

    NimbProcessor processor;
    NimbSettingsReader reader (processor.parameters());
    auto set = [&] (const char* id, float value)
    {
        auto* p = processor.parameters().getParameter (id);
        // setValueNotifyingHost takes a normalised 0 to 1 value, so the real value is converted
        // first.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };
    // The argument to read shows up as the wetSolo field.
    auto s = reader.read (true);
    EXPECT_TRUE (s.wetSolo);
    EXPECT_TRUE (s.refined);
    EXPECT_NEAR (s.outputGain, 0.70795f, 1e-4);
    EXPECT_EQ (s.stutter.mode, 2); // Tremolo mode is on by default
    EXPECT_EQ (s.finalEffects.echoDivision, 11);
    EXPECT_EQ (s.modulation.flow1Division, 9);
    EXPECT_FLOAT_EQ (s.modulation.flow1Depth, 0.25f);

    set ("tremoloEnabled", 0.0f);
    set ("stutterMode", 1.0f);
    set ("driftRandom", 0.8f);
    set ("echoPingPong", 0.0f);
    s = reader.read (false);
    // With Tremolo off, the mode follows stutterMode (1); with Tremolo on, the mode reads 2.
    EXPECT_EQ (s.stutter.mode, 1);
    EXPECT_FLOAT_EQ (s.drift.wander, 0.8f);
    EXPECT_FLOAT_EQ (s.finalEffects.echoPingPong, 0.0f);
}
