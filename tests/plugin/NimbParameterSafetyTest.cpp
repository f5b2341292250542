#include "helpers/NimbTestHost.h"
#include "helpers/NimbSettingsFields.h"
#include "helpers/NimbSteadyPlay.h"
#include "plugin/NimbProcessor.h"
#include <gtest/gtest.h>
#include <limits>

// A host or a damaged automation lane can hand any parameter NaN or an
// infinity while audio plays. Nothing may crash, the output stays finite and
// the sound comes back once the value is valid again.

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/** Every stage audible but the rhythm stage (whose chopping would make
    short level readings jumpy). Mix 1, so a dead processed branch is silence. */
const std::pair<const char*, float> everyStageOn[] = {
    { "mix", 1.0f }, { "shimmer", 0.5f }, { "drift", 12.0f }, { "filterOn", 1.0f }, { "echoOn", 1.0f },
    { "panOn", 1.0f }, { "flow1Target", 1.0f }, { "flow2Target", 4.0f }, { "followTarget", 6.0f },
    { "spaceSwell", 300.0f }, { "spaceDuck", 0.3f },
};

} // namespace

TEST (NimbParameterSafety, EveryParameterSurvivesNonFiniteValuesWhileAudioPlays)
{
    for (const bool refined : { true, false })
    {
        NimbProcessor p;
        for (const auto& [id, value] : everyStageOn)
            nimbSetParameter (p, id, value);
        nimbSetParameter (p, "refined", refined ? 1.0f : 0.0f);
        p.prepareToPlay (rate, blockSize);
        juce::MidiBuffer midi;
        NimbSteadyPlay sound (rate, blockSize, [&] (juce::AudioBuffer<float>& b) { p.processBlock (b, midi); });
        sound.rms (sound.blocksFor (1.0));

        const auto& all = p.getParameters();
        EXPECT_EQ (all.size(), 101);
        for (auto* parameter : all)
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
            auto* raw = p.parameters().getRawParameterValue (id);
            const float good = raw->load(), goodNormalised = parameter->getValue();
            // Written where the engine reads it, then set as a host sets it
            // (JUCE clamps an infinity there, but passes NaN on).
            std::vector<std::function<void()>> breaks;
            for (const float bad : { notANumber, infinity, -infinity })
                breaks.push_back ([raw, bad] { raw->store (bad); });
            breaks.push_back ([parameter] { parameter->setValueNotifyingHost (notANumber); });
            const double change = sound.recoveryAfter (breaks, [=]
            {
                parameter->setValueNotifyingHost (goodNormalised);
                raw->store (good);
            });
            EXPECT_NEAR (change, 0.0, 6.0) << id << (refined ? ", Refined" : ", Original");
        }
    }
}

TEST (NimbParameterSafety, ReaderMakesEveryValueSafeOnce)
{
    // A non-finite value reads as the parameter's default, a value outside
    // the range as the nearer end of it.
    NimbProcessor p;
    const NimbSettingsReader reader (p.parameters());
    const auto read = [&reader]
    {
        auto settings = reader.read (false);
        std::vector<float> values;
        for (const auto& number : nimbSettingsNumbers)
            values.push_back (number.at (settings));
        for (const auto& choice : nimbSettingsChoices)
            values.push_back ((float) choice.value (settings));
        return values;
    };

    for (auto* parameter : p.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        auto* raw = p.parameters().getRawParameterValue (ranged.paramID);
        const auto& range = ranged.getNormalisableRange();
        const float good = raw->load(), fallback = ranged.convertFrom0to1 (ranged.getDefaultValue());
        const std::pair<float, float> cases[] = {
            { notANumber, fallback }, { infinity, fallback }, { -infinity, fallback },
            { range.end + 1000.0f, range.end }, { range.start - 1000.0f, range.start },
        };
        for (const auto& [broken, meaning] : cases)
        {
            raw->store (meaning);
            const auto expected = read();
            raw->store (broken);
            EXPECT_EQ (read(), expected) << ranged.paramID << " = " << broken;
        }
        raw->store (good);
    }
}
