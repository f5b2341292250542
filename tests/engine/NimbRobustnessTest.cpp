#include "engine/NimbEngine.h"
#include "engine/NimbFinalEffects.h"
#include "engine/NimbShimmer.h"
#include "engine/NimbSilk.h"
#include "helpers/NimbSettingsFields.h"
#include "helpers/NimbSteadyPlay.h"
#include <gtest/gtest.h>
#include <limits>

// Broken settings and huge input samples, as a faulty host sends them, while
// audio plays: the output stays finite and the sound comes back.

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float brokenValues[] = { notANumber, infinity, -infinity };

using S = NimbEngine::Settings;

/** Every stage audible but the rhythm stage (whose chopping would make
    short level readings jumpy). Mix 1, so a dead processed branch is silence. */
S everyStageOn (bool refined)
{
    S s;
    s.refined = refined;
    s.mix = 1.0f;
    s.shimmer.amount = 0.5f;
    s.drift.depth = 12.0f;
    s.finalEffects.filterOn = s.finalEffects.echoOn = s.finalEffects.panOn = true;
    s.modulation.flow1Target = 1;
    s.modulation.flow1Depth = 0.4f;
    s.modulation.flow2Target = 4;
    s.modulation.flow2Depth = 0.4f;
    s.modulation.followTarget = 6;
    s.modulation.followDepth = 0.5f;
    s.modulation.followSensitivity = 24.0f;
    s.spaceSettings.swell = 300.0f;
    s.spaceSettings.duck = 0.3f;
    return s;
}

/** An engine playing the sound with a settings record the test can break. */
struct EnginePlay
{
    NimbEngine engine;
    S settings;
    NimbSteadyPlay sound { rate, blockSize, [this] (juce::AudioBuffer<float>& b)
                       { engine.process (b, settings, 120.0, 0.0, false); } };

    explicit EnginePlay (const S& s) : settings (s) { engine.prepare (rate); }
};
} // namespace

TEST (NimbRobustness, EngineSurvivesEveryNonFiniteSettingHandedToItDirectly)
{
    for (const bool refined : { true, false })
    {
        EnginePlay play (everyStageOn (refined));
        play.sound.rms (play.sound.blocksFor (1.0));
        for (const auto& field : nimbSettingsNumbers)
        {
            float& value = field.at (play.settings);
            const float good = value;
            std::vector<std::function<void()>> breaks;
            for (const float bad : brokenValues)
                breaks.push_back ([&value, bad] { value = bad; });
            const double change = play.sound.recoveryAfter (breaks, [&value, good] { value = good; });
            EXPECT_NEAR (change, 0.0, 6.0) << field.name << (refined ? ", Refined" : ", Original");

        }
    }
}

TEST (NimbRobustness, HugeInputSampleGivesWayToTheNormalSoundWithinTheTail)
{
    // One huge sample in one channel; up to 1e20 it used to leave the
    // Refined pitch shifter's state non-finite and the branch silent for good.
    const auto windows = [] (EnginePlay& play)
    {
        std::vector<double> levels;
        for (int window = 0; window < 6; ++window)
            levels.push_back (play.sound.rms (play.sound.blocksFor (0.5)));
        return levels;
    };
    for (const bool refined : { true, false })
    {
        EnginePlay reference (everyStageOn (refined));
        reference.sound.rms (reference.sound.blocksFor (0.6));
        const auto normal = windows (reference);

        // The last: the largest floats of both signs in a row, whose
        // differences overflow.
        constexpr float largest = std::numeric_limits<float>::max();
        const std::pair<float, float> spikes[] = { { 1.0e6f, 0.0f }, { 1.0e20f, 0.0f }, { 1.0e30f, 0.0f }, { largest, -largest } };
        for (const auto& [spike, next] : spikes)
        {
            EnginePlay play (everyStageOn (refined));
            play.sound.rms (play.sound.blocksFor (0.6));
            play.sound.spikeNextBlock (spike, next);
            const auto levels = windows (play);
            const auto where = testing::Message() << spike << (refined ? ", Refined" : ", Original");
            for (double level : levels)
                EXPECT_FALSE (std::isnan (level)) << where;
            // The dry path passes the spike itself at once; two seconds on
            // the processed branch sounds as it would have without it.
            for (size_t window = 4; window < levels.size(); ++window)
                EXPECT_NEAR (nimbDecibelsBetween (levels[window], normal[window]), 0.0, 1.0) << where << ", window " << window;
        }
    }
}

TEST (NimbRobustness, StageWhoseLoopOverflowsStartsAfresh)
{
    // Fed directly, without the engine's bound on what it sends, the largest
    // floats of both signs overflow a loop (the room's lossy network cannot);
    // the stage notices at its next block.
    NimbSilk silk;
    NimbShimmer shimmer;
    NimbFinalEffects effects;
    silk.prepare (rate);
    shimmer.prepare (rate);
    effects.prepare (rate);
    NimbShimmer::Settings shimmerOn;
    shimmerOn.amount = 0.5f;
    NimbFinalEffects::Settings effectsOn;
    effectsOn.filterOn = effectsOn.echoOn = true;

    struct Stage
    {
        const char* name;
        std::function<void()> begin;
        std::function<void (float&, float&)> tick;
    };
    const Stage stages[] = {
        { "Silk", [&] { silk.begin (0.5f, 0.35f, 6500.0f, 1, 0.65f, 240.0f); }, [&] (float& l, float& r) { silk.tick (l, r, 0.0f); } },
        { "Shimmer", [&] { shimmer.begin (shimmerOn); }, [&] (float& l, float& r) { shimmer.tick (l, r); } },
        { "Final effects", [&] { effects.begin (effectsOn, 120.0, 0.0, false); }, [&] (float& l, float& r) { effects.tick (l, r, true); } },
    };
    for (const auto& stage : stages)
    {
        NimbSteadyPlay sound (rate, blockSize, [&stage] (juce::AudioBuffer<float>& b)
        {
            stage.begin();
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                float l = b.getSample (0, i), r = b.getSample (1, i);
                stage.tick (l, r);
                b.setSample (0, i, l);
                b.setSample (1, i, r);
            }
        });
        sound.rms (sound.blocksFor (1.0));
        const double normal = sound.rms (sound.blocksFor (0.5));
        sound.spikeNextBlock (std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
        sound.rms (sound.blocksFor (1.5));
        const double recovered = sound.rms (sound.blocksFor (0.5));
        EXPECT_NEAR (nimbDecibelsBetween (recovered, normal), 0.0, 6.0) << stage.name;
    }
}
