#include "engine/NimbEngine.h"
#include "helpers/NimbTestSignals.h"
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
constexpr double rate = 48000.0;

/** Runs one engine over a signal in fixed blocks and keeps the output. */
struct EngineRun
{
    NimbEngine engine;
    NimbEngine::Settings settings;
    int channels = 2;

    EngineRun() { engine.prepare (rate); }

    /** `beforeBlock` may change the settings at each block's first sample. */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int blockSize = 256,
                                  const std::function<void (int, NimbEngine::Settings&)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> out (channels, input.getNumSamples());
        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, 0, input, std::min (c, input.getNumChannels() - 1), 0, input.getNumSamples());
        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), channels, start,
                                            std::min (blockSize, out.getNumSamples() - start));
            if (beforeBlock)
                beforeBlock (start, settings);
            engine.process (block, settings, 120.0, 0.0, false);
        }
        return out;
    }
};

juce::AudioBuffer<float> tone (int samples, float amplitude = 0.3f)
{
    juce::AudioBuffer<float> b (2, samples);
    NimbTestSignals::sine (b, 220.0, rate, amplitude);
    return b;
}

/** Largest |a - b| over the frames from `from` on. */
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    float d = 0.0f;
    for (int c = 0; c < std::min (a.getNumChannels(), b.getNumChannels()); ++c)
        for (int i = from; i < a.getNumSamples(); ++i)
            d = std::max (d, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return d;
}
} // namespace

TEST (NimbEngine, RefinedProcessedBranchWaitsForOneFragmentOfAudio)
{
    EngineRun r;
    r.settings.refined = true;
    r.settings.mix = 1.0f; // output = processed branch only
    const auto out = r.run (tone (48000));

    const int fragment = (int) ((0.16 + 0.32 * 0.65) * rate); // 0.368 s
    EXPECT_EQ (out.getMagnitude (0, 0, fragment - 10), 0.0f);
    EXPECT_GT (NimbTestSignals::rms (out, 0, fragment + 4800, 9600), 0.01);
}

TEST (NimbEngine, OriginalMixLawAndWetSolo)
{
    // out - in = m x (wet - in) with m = Transform x Mix in Original; the
    // processed branch itself does not depend on Mix.
    const auto input = tone (24000);
    auto runWith = [&] (float mix, bool solo)
    {
        EngineRun r;
        r.settings.refined = false;
        r.settings.transform = 0.5f;
        r.settings.mix = mix;
        r.settings.wetSolo = solo;
        auto out = r.run (input);
        for (int c = 0; c < 2; ++c)
            out.addFrom (c, 0, input, c, 0, input.getNumSamples(), -1.0f);
        return out; // out - in
    };
    const auto quarter = runWith (0.75f, false), full = runWith (1.0f, false);
    const auto soloLow = runWith (0.2f, true), soloHigh = runWith (0.9f, true);

    const int settled = 6000; // past the 60 ms glides
    for (int i = settled; i < input.getNumSamples(); i += 97)
    {
        EXPECT_NEAR (quarter.getSample (0, i), 0.75f * full.getSample (0, i), 1e-4f); // 0.375 vs 0.5
        EXPECT_NEAR (soloLow.getSample (0, i), 2.0f * full.getSample (0, i), 1e-4f);   // 100 % processed
    }
    EXPECT_LT (maxDifference (soloLow, soloHigh, settled), 1e-5f);
}

TEST (NimbEngine, MonoBufferGetsTheAverageOfBothChannels)
{
    EngineRun stereo, mono;
    mono.channels = 1;
    stereo.settings.refined = mono.settings.refined = true;
    const auto input = tone (40000);
    const auto s = stereo.run (input), m = mono.run (input);
    float worst = 0.0f;
    for (int i = 0; i < input.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (m.getSample (0, i) - 0.5f * (s.getSample (0, i) + s.getSample (1, i))));
    EXPECT_LT (worst, 1e-6f);
    EXPECT_GT (NimbTestSignals::rms (s, 0, 30000, 10000), 0.01);
}

TEST (NimbEngine, FreezeWaitsForUsableAudioThenHoldsAndPublishesOnce)
{
    NimbCaptureStore store;
    store.prepare (rate);
    EngineRun r;
    r.engine.setCaptureStore (&store);
    r.settings.freeze = true;

    r.run ([] { juce::AudioBuffer<float> b (2, 4800); b.clear(); return b; }());
    EXPECT_FALSE (r.engine.isFrozen());
    EXPECT_EQ (store.read(), nullptr);

    r.run (tone (4800), 4800);   // captured during this block...
    r.run (tone (256), 256);     // ...and held at the start of the next
    ASSERT_TRUE (r.engine.isFrozen());
    const auto held = store.read();
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (held->length, r.engine.frozenSamples());
    EXPECT_NEAR (held->channels[0].back(), 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * 4799 / rate), 1e-5f);

    // While held, new input is not captured: the publication stays the same.
    r.run (tone (9600, 0.9f));
    EXPECT_EQ (store.read(), held);

    r.settings.freeze = false;
    r.run (tone (256));
    EXPECT_FALSE (r.engine.isFrozen());
}

TEST (NimbEngine, RestoredClipIsResampledAndHeld)
{
    NimbClip clip;
    clip.sampleRate = 24000.0;
    clip.length = 24000;
    for (auto& ch : clip.channels)
        ch.assign ((size_t) clip.length, 0.25f);
    EngineRun r;
    r.engine.restoreClip (clip);
    EXPECT_TRUE (r.engine.isFrozen());
    EXPECT_EQ (r.engine.frozenSamples(), 48000);

    clip.length = 0;
    r.engine.restoreClip (clip);
    EXPECT_FALSE (r.engine.isFrozen());
}

TEST (NimbEngine, NonFiniteInputGivesFiniteOutputAndRecovers)
{
    for (const bool refined : { false, true })
    {
        EngineRun r;
        r.settings.refined = refined;
        auto input = tone (24000);
        for (int i = 1000; i < 1200; ++i)
        {
            input.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
            input.setSample (1, i, std::numeric_limits<float>::infinity());
        }
        const auto out = r.run (input);
        EXPECT_TRUE (NimbTestSignals::allFinite (out));
        EXPECT_GT (NimbTestSignals::rms (out, 0, 20000, 4000), 0.01);
    }
}

TEST (NimbEngine, ShortHeldClipLeavesSilenceBeyondItsEnd)
{
    // In Original a fragment (0.37 s here) outlasts this 50 ms clip and reads
    // on past its end, where the ring held four seconds of loud noise.
    NimbClip clip;
    clip.sampleRate = rate;
    clip.length = 2400;
    clip.channels[0].assign (2400, 0.0f);
    clip.channels[1].assign (2400, 0.0f);
    clip.onsets.assign (2400, 0.0f);

    EngineRun r;
    r.settings.refined = false;
    r.settings.mix = 1.0f;
    juce::AudioBuffer<float> noise (2, (int) (4.0 * rate));
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);
    r.run (noise);

    r.settings.freeze = true;
    r.engine.restoreClip (clip);
    juce::AudioBuffer<float> silence (2, (int) (5.0 * rate));
    silence.clear();
    const auto out = r.run (silence);
    // By 3 s the reverb's tail of the noise has died away; the clip is silent.
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (NimbTestSignals::rms (out, c, (int) (3.0 * rate), (int) rate), 1.0e-4) << c;
}

TEST (NimbEngine, ResetMakesTheCloudRepeatable)
{
    EngineRun a;
    a.settings.refined = true;
    const auto input = tone (30000);
    const auto first = a.run (input);
    a.engine.reset (false);
    const auto second = a.run (input);
    EXPECT_EQ (maxDifference (first, second, 0), 0.0f);
}

TEST (NimbEngine, CoherentPositionKeepsPositionWithoutReference)
{
    EngineRun r;
    NimbEngine::Grain g;
    g.position = 123.0;
    g.length = 4800;
    // No other fragment sounds after a reset: nothing to align to.
    EXPECT_EQ (r.engine.coherentPosition (g, 5000, 20000, 20000), 123.0);
}

TEST (NimbEngine, MotionVolumeBreathesInOriginalAndFollowsBreathingInRefined)
{
    // Peak-to-trough swing of the block levels of a steady tone under a 2 Hz LFO.
    auto swing = [] (bool refined, float breath)
    {
        EngineRun r;
        r.settings.refined = refined;
        r.settings.wetSolo = true; // Original scales the processed share by Transform
        r.settings.transform = 0.0f; // keep the cloud (nearly) out of the way: the swing is the LFO's
        r.settings.space = 0.0f;
        r.settings.motion = 1.0f;
        r.settings.sync = false;
        r.settings.motionRate = 2.0f;
        r.settings.motionBreath = breath;
        const auto out = r.run (tone (72000));
        double lo = 1e9, hi = 0.0;
        for (int start = 24000; start + 1200 <= 72000; start += 1200)
        {
            const double level = NimbTestSignals::rms (out, 0, start, 1200);
            lo = std::min (lo, level);
            hi = std::max (hi, level);
        }
        return hi / std::max (lo, 1e-9);
    };
    EXPECT_GT (swing (false, 0.0f), 1.6);  // Original breathes at full depth whatever the setting
    EXPECT_LT (swing (true, 0.0f), 1.05);  // Refined at Breathing 0 stays steady
    EXPECT_GT (swing (true, 1.0f), 1.6);
}

TEST (NimbEngine, NothingIsProtectedWhileFrozen)
{
    EngineRun r;
    r.settings.refined = true;
    r.settings.transient = 1.0f;
    juce::AudioBuffer<float> clicks (2, 9600);
    clicks.clear();
    for (int i = 0; i < 9600; i += 2400)
        for (int k = 0; k < 200; ++k)
            clicks.setSample (0, i + k, 0.8f * (float) std::exp (-k / 40.0)), clicks.setSample (1, i + k, 0.0f);

    r.run (clicks);
    float livePeak = 0.0f;
    for (int n = 0; n < 4; ++n)
    {
        r.run (clicks, 9600);
        livePeak = std::max (livePeak, r.engine.protectPeak());
    }
    EXPECT_GT (livePeak, 0.3f);

    r.settings.freeze = true;
    r.run (clicks, 9600); // takes hold, freeze fade runs
    for (int n = 0; n < 3; ++n)
    {
        r.run (clicks, 9600);
        EXPECT_EQ (r.engine.protectPeak(), 0.0f);
    }
}

TEST (NimbEngine, MotionChangesWhilePlayingNeverStepTheVolume)
{
    // A steady tone through the Motion LFO at half depth while the host plays.
    // A division, shape, sync or whole-settings change at some moment of the
    // cycle must not step the gain: the largest sample-to-sample step after the
    // change stays at the steady tone's own.
    struct Case
    {
        const char* what;
        double bpm;
        std::function<void (NimbEngine::Settings&)> change;
    };
    auto division = [] (int d) { return [d] (NimbEngine::Settings& s) { s.division = d; }; };
    const Case cases[] = {
        { "1/2 to 1/4 at 90 BPM", 90.0, division (1) },
        { "1/2 to 1/8 at 120 BPM", 120.0, division (0) },
        { "1/2 to 1/4 dotted at 140 BPM", 140.0, division (12) },
        { "1/2 to 1/1 triplet at 90 BPM", 90.0, division (18) },
        { "free to synced", 120.0, [] (NimbEngine::Settings& s) { s.sync = true; } },
        { "a whole new sound", 100.0, [] (NimbEngine::Settings& s)
          { s.division = 13; s.shape = 1; s.motion = 0.8f; s.stereoPhase = 90.0f; } },
    };
    constexpr int block = 256;
    for (const auto& c : cases)
        for (const double moment : { 0.13, 0.77 }) // where in a beat the change lands
            for (const int shape : { 0, 4 })
            {
                NimbEngine engine;
                engine.prepare (rate);
                NimbEngine::Settings s;
                s.wetSolo = true; // Original scales the processed share by Transform
                s.transform = 0.0f;
                s.space = 0.0f;
                s.motion = 1.0f;
                s.shape = shape;
                s.division = 2; // 1/2
                s.sync = c.what != std::string ("free to synced");
                s.motionRate = 1.3f;

                const int total = (int) (2.5 * rate) / block * block;
                const int change = ((int) ((1.5 + moment * 60.0 / c.bpm) * rate) / block) * block;
                juce::AudioBuffer<float> out (2, total);
                NimbTestSignals::sine (out, 220.0, rate, 0.3f);
                for (int start = 0; start < total; start += block)
                {
                    if (start == change)
                        c.change (s);
                    juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, start, block);
                    engine.process (part, s, c.bpm, start / rate * c.bpm / 60.0, true);
                }

                auto largestStep = [&] (int from, int to)
                {
                    float step = 0.0f;
                    for (int i = from; i < to; ++i)
                        step = std::max (step, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
                    return step;
                };
                const float steady = largestStep (change - (int) rate, change);
                const float after = largestStep (change, change + (int) (0.2 * rate));
                EXPECT_LT (after, 1.1f * steady) << c.what << ", shape " << shape << " at " << moment;
            }
}

TEST (NimbEngine, AShapeChangeDuringTheShapeFadeIsNotAStep)
{
    NimbEngine engine;
    engine.prepare (rate);
    NimbEngine::Settings s;
    s.wetSolo = true;
    s.transform = 0.0f;
    s.space = 0.0f;
    s.motion = 1.0f;
    s.sync = false;
    s.motionRate = 1.0f;
    constexpr int block = 480; // 10 ms
    const int total = (int) (2.0 * rate);
    juce::AudioBuffer<float> out (2, total);
    NimbTestSignals::sine (out, 220.0, rate, 0.3f);
    const int shapes[] = { 4, 2, 3, 1, 4 }; // 30 ms apart, each in the previous one's fade
    for (int start = 0, n = 0; start < total; start += block, ++n)
    {
        if (n >= 100 && n < 100 + 3 * (int) std::size (shapes) && (n - 100) % 3 == 0)
            s.shape = shapes[(n - 100) / 3];
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, start, block);
        engine.process (part, s, 120.0, 0.0, false);
    }
    float steady = 0.0f, during = 0.0f;
    for (int i = 1; i < total; ++i)
    {
        const float step = std::abs (out.getSample (0, i) - out.getSample (0, i - 1));
        (i < 100 * block ? steady : during) = std::max (i < 100 * block ? steady : during, step);
    }
    EXPECT_LT (during, 1.1f * steady);
}

TEST (NimbEngine, PlaybackStartsAtTheCurrentSettingsAfterPrepareAndReset)
{
    // Mix 0 with Output at half: the output is half the input from the very
    // first sample, with nothing gliding in from the defaults; the echo (mix 1)
    // sounds its full time, not a glide from the default 375 ms.
    for (const bool refined : { false, true })
    {
        NimbEngine engine;
        engine.prepare (rate);
        for (const bool afterReset : { false, true })
        {
            NimbEngine::Settings s;
            s.refined = refined;
            s.mix = 0.0f;
            s.transform = afterReset ? 0.2f : 1.0f;
            s.outputGain = afterReset ? 0.5f : 0.25f;
            if (afterReset)
                engine.reset (false);

            const auto input = tone (4800);
            auto out = input;
            engine.process (out, s, 120.0, 0.0, false);
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (0, i), s.outputGain * input.getSample (0, i), 1e-5f)
                    << (refined ? "Refined" : "Original") << (afterReset ? " after reset" : " after prepare") << " at " << i;
        }

        engine.reset (false);
        NimbEngine::Settings s;
        s.refined = refined;
        s.mix = 0.0f;
        s.finalEffects.echoOn = true;
        s.finalEffects.echoSync = false;
        s.finalEffects.echoTime = 1000.0f;
        s.finalEffects.echoMix = 1.0f;
        s.finalEffects.echoFeedback = 0.0f;
        s.finalEffects.echoDamping = 12000.0f;
        juce::AudioBuffer<float> click (2, 60000);
        click.clear();
        click.setSample (0, 0, 1.0f);
        click.setSample (1, 0, 1.0f);
        engine.process (click, s, 120.0, 0.0, false);
        EXPECT_LT (click.getMagnitude (0, 0, 47990), 1e-4f);
        EXPECT_GT (click.getMagnitude (0, 47990, 20), 0.5f);
    }
}

TEST (NimbEngine, OutputIsBitIdenticalAcrossBlockSizes)
{
    // Every stage works per sample; with fixed settings the block size must
    // not change a single bit (Swell and shaped windows take their SIMD paths).
    // Switched between Original and Refined at the same samples in every run
    // (a multiple of every block size), the fade reaches its end inside
    // blocks: the Original room, which computes ahead, must still stop and
    // resume on exactly the samples it is heard on, and take the settings
    // that changed meanwhile.
    struct Case { const char* name; bool refined; float grainShape; float swell; int switchEvery; };
    const Case cases[] = { { "Refined, shaped fragments, swell", true, 0.2f, 300.0f, 0 },
                           { "Original", false, 0.5f, 0.0f, 0 },
                           { "Original and Refined in turn", false, 0.5f, 0.0f, 8192 } };
    const auto input = tone (72000);
    for (const auto& c : cases)
    {
        std::vector<juce::AudioBuffer<float>> outputs;
        for (const int blockSize : { 512, 1, c.switchEvery > 0 ? 64 : 67, 4096 })
        {
            EngineRun r;
            r.settings.refined = c.refined;
            r.settings.grainShape = c.grainShape;
            r.settings.spaceSettings.swell = c.swell;
            outputs.push_back (r.run (input, blockSize, [&c] (int start, NimbEngine::Settings& s)
            {
                if (c.switchEvery > 0)
                {
                    // The room's damping changes while it is not heard.
                    s.refined = (start / c.switchEvery) % 2 == 1;
                    s.tone = 0.3f + 0.1f * (float) ((start / c.switchEvery) % 3);
                }
            }));
        }
        for (size_t k = 1; k < outputs.size(); ++k)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (outputs[k].getSample (ch, i), outputs[0].getSample (ch, i)) << c.name << ", run " << k << ", sample " << i;
    }
}

TEST (NimbEngine, RefinedReturnRestsAfterASecondAtSpaceZeroAndComesBackSilent)
{
    // Transform 0 and Mix 1: the output is the input and the return. A tone
    // fills the room, Space dips to 0, then the input stops and Space comes
    // back. A dip shorter than a second keeps the tail; a longer one has
    // emptied the room, which comes back silent.
    struct Case { double dipSeconds; bool tailKept; };
    const Case cases[] = { { 0.3, true }, { 1.5, false } };
    for (const auto& c : cases)
    {
        EngineRun r;
        r.settings.refined = true;
        r.settings.transform = 0.0f;
        r.settings.mix = 1.0f;
        r.settings.motion = 0.0f;
        r.run (tone (48000));
        r.settings.space = 0.0f;
        r.run (tone ((int) (c.dipSeconds * rate)));
        r.settings.space = 0.65f;
        juce::AudioBuffer<float> silence (2, 24000);
        silence.clear();
        const auto out = r.run (silence);
        const float late = std::max (out.getMagnitude (0, 12000, 12000), out.getMagnitude (1, 12000, 12000));
        if (c.tailKept)
            EXPECT_GT (late, 1.0e-3f) << "dip of " << c.dipSeconds << " s";
        else
            EXPECT_LT (late, 1.0e-6f) << "dip of " << c.dipSeconds << " s";
    }
}
