/*
 * Drives NimbProcessor through JUCE's processor interface with GoogleTest, feeding stereo tones or
 * a synthetic note stream through processBlock on fresh instances. Each test checks one observable
 * rule: the accepted bus layouts, the tempo fallback, finite output, the bypass crossfade, the
 * freeze state, the tail length, block-size independence, and smooth preset changes. tone() and
 * process() wrap signal generation and an empty-MIDI processBlock call, and NimbTestPlayHead
 * supplies a host position where a test needs one. Where a play head is used, it is attached
 * before prepareToPlay.
 */
#include "helpers/NimbTestHost.h"
#include "helpers/NimbTestSignals.h"
#include "helpers/NimbSimdPaths.h"
#include "plugin/NimbProcessor.h"
#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Builds a two-channel buffer holding a 330 Hz sine at amplitude 0.3. Tests pass block * size as
// start so that successive blocks continue one tone.
juce::AudioBuffer<float> tone (int samples, double sampleRate = 48000.0, juce::int64 start = 0)
{
    juce::AudioBuffer<float> b (2, samples);
    NimbTestSignals::sine (b, 330.0, sampleRate, 0.3f, start);
    return b;
}

// Runs one block with an empty MIDI buffer; the processor works in place, so b holds the output
// afterwards.
void process (NimbProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}
} // namespace

TEST (NimbProcessor, AcceptsOnlyMatchingMonoOrStereo)
{
    NimbProcessor p;
    // Only equal mono-to-mono and stereo-to-stereo layouts are accepted; mismatched widths and 5.1
    // must be refused.
    struct Case { Set in, out; bool ok; };
    const Case cases[] = { { Set::mono(), Set::mono(), true },         { Set::stereo(), Set::stereo(), true },
                           { Set::mono(), Set::stereo(), false },      { Set::stereo(), Set::mono(), false },
                           { Set::create5point1(), Set::create5point1(), false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The layout descriptions are streamed so a failure names the failing case.
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.ok) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (NimbProcessor, LongBlockIsSplitWithThePositionAdvanced)
{
    // One 100,000-sample block must sound exactly like 65,536 + 34,464 with
    // the second piece's position moved on by the first piece's length.
    const double bpm = 97.0;
    const auto input = tone (100000);

    NimbTestPlayHead head;
    head.bpm = bpm;
    head.ppq = 3.0;
    head.playing = true;

    NimbProcessor whole;
    whole.setPlayHead (&head);
    whole.prepareToPlay (48000.0, 512);
    auto a = input;
    process (whole, a);

    NimbProcessor pieces;
    pieces.setPlayHead (&head);
    pieces.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> b = input;
    // Both buffers refer to b's own storage rather than copying it, so processing them writes
    // straight into b; 65536 + 34464 = 100000.
    juce::AudioBuffer<float> first (b.getArrayOfWritePointers(), 2, 0, 65536);
    juce::AudioBuffer<float> second (b.getArrayOfWritePointers(), 2, 65536, 34464);
    process (pieces, first);
    // Moves the host position on by the first piece's length in beats: 65536 / 48000 ≈ 1.365 s,
    // times 97 / 60 ≈ 2.207 beats, so ppq ≈ 5.207.
    head.ppq = 3.0 + bpm * (65536.0 / 48000.0) / 60.0;
    process (pieces, second);

    // Every seventh sample on both channels must match exactly, not merely closely.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 100000; i += 7)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "sample " << i;
}

TEST (NimbProcessor, HostTempoFallsBackTo120)
{
    struct Case { bool withHead; bool hasPosition; juce::Optional<double> bpm; double expected; };
    // No head, a head without position, no tempo, zero, negative and infinite tempos all fall back
    // to 120; only the valid 140 passes through.
    const Case cases[] = { { false, false, {}, 120.0 }, { true, false, {}, 120.0 }, { true, true, {}, 120.0 },
                           { true, true, 0.0, 120.0 },  { true, true, -5.0, 120.0 },
                           { true, true, std::numeric_limits<double>::infinity(), 120.0 }, { true, true, 140.0, 140.0 } };
    for (const auto& c : cases)
    {
        NimbProcessor p;
        NimbTestPlayHead head;
        head.hasPosition = c.hasPosition;
        head.bpm = c.bpm;
        if (c.withHead)
            p.setPlayHead (&head);
        p.prepareToPlay (48000.0, 256);
        // Cleared first so the check sees the value written by this block rather than one left
        // from construction or prepare.
        p.hostTempo().store (0.0);
        auto b = tone (256);
        process (p, b);
        EXPECT_EQ (p.hostTempo().load(), c.expected);
    }
}

TEST (NimbProcessor, NonFiniteInputGivesFiniteOutputAndMeters)
{
    NimbProcessor p;
    p.prepareToPlay (48000.0, 512);
    for (int block = 0; block < 40; ++block)
    {
        auto b = tone (512, 48000.0, block * 512);
        // Every third block is damaged. Multiples of 10 are even and put NaN on channel 0, and odd
        // multiples of 5 put -inf on channel 1; for example, i = 0 gives NaN and i = 5 gives -inf.
        if (block % 3 == 0)
            for (int i = 0; i < 512; i += 5)
                b.setSample (i % 2, i, i % 10 == 0 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity());
        process (p, b);
        // The output and both peak meters must stay finite after every block, including the clean
        // blocks that follow a damaged one.
        ASSERT_TRUE (NimbTestSignals::allFinite (b)) << "block " << block;
        ASSERT_TRUE (std::isfinite (p.audition().inputPeak.load()));
        ASSERT_TRUE (std::isfinite (p.outputPeak().load()));
    }
}

TEST (NimbProcessor, HostBypassCrossfadesToTheInputAndKeepsTheUserSwitch)
{
    NimbProcessor p;
    // At 48 kHz, 480 samples is 10 ms, which makes the ramp arithmetic in the loop comment exact.
    p.prepareToPlay (48000.0, 480);
    juce::MidiBuffer midi;
    for (int block = 0; block < 10; ++block)
    {
        auto b = tone (480, 48000.0, block * 480);
        p.processBlock (b, midi);
    }
    for (int block = 10; block < 14; ++block) // 4 x 10 ms: the 20 ms ramp is done after two
    {
        const auto input = tone (480, 48000.0, block * 480);
        auto b = input;
        p.processBlockBypassed (b, midi);
        // Blocks 12 and 13 come after the ramp has finished, so the left channel must equal the
        // dry input bit for bit.
        if (block >= 12)
            for (int i = 0; i < 480; ++i)
                ASSERT_EQ (b.getSample (0, i), input.getSample (0, i));
    }
    // Host bypass is tracked apart from the user's bypass switch, which must stay off.
    EXPECT_FALSE (p.audition().bypass.load());
    EXPECT_TRUE (p.audition().hostBypassed.load());
    auto b = tone (480);
    // One normal block after bypassed ones clears the host-bypassed flag.
    p.processBlock (b, midi);
    EXPECT_FALSE (p.audition().hostBypassed.load());
}

TEST (NimbProcessor, FreezeChangeClearsTheHeldFlagAtOnce)
{
    NimbProcessor p;
    p.prepareToPlay (48000.0, 512);
    nimbSetParameter (p, "freeze", 1.0f);
    // 20 blocks of 512 samples (about 0.21 s) are processed before the held clip is expected.
    for (int block = 0; block < 20; ++block)
    {
        auto b = tone (512, 48000.0, block * 512);
        process (p, b);
    }
    ASSERT_TRUE (p.frozenHeld().load());
    ASSERT_NE (p.frozenClip(), nullptr);
    // The flag and the clip must both change during the parameter change itself, with no block
    // processed in between.
    nimbSetParameter (p, "freeze", 0.0f);
    EXPECT_FALSE (p.frozenHeld().load()); // before any block
    EXPECT_EQ (p.frozenClip(), nullptr);
}

TEST (NimbProcessor, HeldAudioSurvivesASampleRateChange)
{
    NimbProcessor p;
    p.prepareToPlay (48000.0, 512);
    nimbSetParameter (p, "freeze", 1.0f);
    // 50 blocks of 512 samples give 25600 samples of input before the held clip is captured.
    for (int block = 0; block < 50; ++block)
    {
        auto b = tone (512, 48000.0, block * 512);
        process (p, b);
    }
    const auto before = p.frozenClip();
    ASSERT_NE (before, nullptr);

    // Re-preparing at twice the rate must keep the held audio, resampled so that it reports 96 kHz
    // and twice as many samples.
    p.prepareToPlay (96000.0, 512);
    auto b = tone (512, 96000.0);
    process (p, b);
    EXPECT_TRUE (p.frozenHeld().load());
    const auto after = p.frozenClip();
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (after->sampleRate, 96000.0);
    EXPECT_EQ (after->length, 2 * before->length);
}

TEST (NimbProcessor, TailLength)
{
    // The float fields are the values set on the like-named parameters below; expected is the tail
    // in seconds.
    struct Case { float refined, spaceTail, echoOn, echoSync, echoTime, echoFeedback; double expected; };
    const Case cases[] = {
        { 0, 5.5f, 0, 1, 375, 0.35f, 30.0 },    // Original, echo off
        { 1, 5.5f, 0, 1, 375, 0.35f, 30.0 },    // never less than 30
        { 1, 20.0f, 0, 1, 375, 0.35f, 43.0 },   // 2 x 20 + 3
        { 0, 5.5f, 1, 0, 375, 0.35f, 33.0 },    // free echo: 0.375 x (7 + 1)
        { 0, 5.5f, 1, 1, 375, 0.5f, 30.0 + 12.0 * 11.0 }, // synced: 12 s period, ceil(9.97) + 1
    };
    for (const auto& c : cases)
    {
        NimbProcessor p;
        nimbSetParameter (p, "refined", c.refined);
        nimbSetParameter (p, "spaceTail", c.spaceTail);
        nimbSetParameter (p, "echoOn", c.echoOn);
        nimbSetParameter (p, "echoSync", c.echoSync);
        nimbSetParameter (p, "echoTime", c.echoTime);
        nimbSetParameter (p, "echoFeedback", c.echoFeedback);
        // No prepareToPlay or play head is used, so the tail must come from parameter values
        // alone.
        EXPECT_NEAR (p.getTailLengthSeconds(), c.expected, 1e-3);
    }
}

TEST (NimbProcessor, EmptyBuffersAndUnpreparedCallsChangeNothing)
{
    NimbProcessor p;
    auto b = tone (64);
    const auto copy = b;
    // Without preparation the block must pass through untouched.
    process (p, b); // before prepareToPlay
    EXPECT_EQ (b.getSample (0, 10), copy.getSample (0, 10));

    p.prepareToPlay (48000.0, 64);
    // A zero-length block must leave the input peak meter at its initial 0.
    juce::AudioBuffer<float> empty (2, 0);
    process (p, empty);
    EXPECT_EQ (p.audition().inputPeak.load(), 0.0f);
}

// With fixed settings the output does not depend on how the host cuts the
// stream into blocks: every stage runs per sample, and the shifter's frames
// fall every 512 samples whatever the block size. So on each SIMD path this
// machine runs: fresh processors repeat each other to the bit.
TEST (NimbProcessor, OutputIsBitIdenticalAcrossBlockSizes)
{
    struct Scenario
    {
        const char* name;
        // Parameter ID and value pairs applied before prepareToPlay; an empty list keeps the
        // defaults.
        std::vector<std::pair<const char*, float>> values;
    };
    const Scenario scenarios[] = {
        { "refined defaults", {} },
        { "original defaults", { { "refined", 0.0f } } },
        { "everything on",
          { { "shimmer", 0.6f }, { "drift", 15.0f }, { "filterOn", 1.0f }, { "filterDepth", 1.0f }, { "echoOn", 1.0f },
            { "panOn", 1.0f }, { "stutterOn", 1.0f }, { "flow1Target", 1.0f }, { "flow2Target", 4.0f }, { "followTarget", 6.0f } } },
    };
    constexpr int total = 96000;
    juce::AudioBuffer<float> input (2, total);
    for (int i = 0; i < total; ++i)
    {
        // A decaying note every half second, then silence.
        const double t = (i % 24000) / 48000.0;
        // t restarts every 24000 samples (0.5 s), and from sample 72000 (1.5 s) the input is
        // silent, so the last half second compares tails only; the right channel is the left
        // scaled by 0.8.
        const auto v = i < 72000 ? (float) (0.4 * std::exp (-4.0 * t) * std::sin (0.0342 * i)) : 0.0f;
        input.setSample (0, i, v);
        input.setSample (1, i, 0.8f * v);
    }
    for (const auto path : nimbSimdPaths())
    for (const auto& scenario : scenarios)
    {
        // Created per scenario and held across all five block sizes, so every run compared against
        // the reference uses the same path.
        const NimbSimdLimit limit (path);
        juce::AudioBuffer<float> first;
        // 441 divides neither 512 nor 96000, so its frames straddle blocks and its last block is
        // 303 samples (96000 − 217 × 441).
        for (const int blockSize : { 512, 1, 64, 441, 4096 })
        {
            NimbProcessor p;
            for (const auto& [id, value] : scenario.values)
                nimbSetParameter (p, id, value);
            p.prepareToPlay (48000.0, blockSize);
            juce::AudioBuffer<float> out (input);
            for (int start = 0; start < total; start += blockSize)
            {
                // The final block is cut short with std::min; for size 4096 it holds 1792 samples.
                juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, std::min (blockSize, total - start));
                process (p, block);
            }
            // The first size, 512, becomes the reference that the other sizes must repeat.
            if (first.getNumSamples() == 0)
            {
                first = out;
                continue;
            }
            int mismatch = -1;
            // Records the first differing sample index; it stays -1 if both channels match
            // throughout.
            for (int i = 0; i < total && mismatch < 0; ++i)
                if (out.getSample (0, i) != first.getSample (0, i) || out.getSample (1, i) != first.getSample (1, i))
                    mismatch = i;
            EXPECT_EQ (mismatch, -1) << NimbSimd::name (path) << ", " << scenario.name << ", block " << blockSize;
        }
    }
}

TEST (NimbProcessor, APresetLoadedWhilePlayingIsNotAClick)
{
    // A steady tone while the host plays; a factory preset is loaded at some
    // moment of the beat. Pulse <-> Woven Current moves the Motion division,
    // Ember Sequence -> Paper Satellites the echo's synced time. The largest
    // sample-to-sample step around the change stays at the steady sound's own.
    struct Case { int from, to; double bpm, moment; };
    // from and to are factory preset indices, and moment is the fraction of a beat at which the
    // switch lands.
    const Case cases[] = { { 1, 14, 90.0, 0.2 }, { 14, 1, 137.0, 0.7 }, { 19, 15, 90.0, 0.2 }, { 19, 15, 120.0, 0.7 } };
    constexpr int block = 256;
    for (const auto& c : cases)
    {
        NimbProcessor p;
        NimbTestPlayHead head;
        head.bpm = c.bpm;
        head.playing = true;
        p.setPlayHead (&head);
        p.prepareToPlay (48000.0, block);
        p.preset (c.from);
        // Two seconds plus moment beats, rounded down to a block boundary. For 90 BPM and 0.2 this
        // is (2 + 0.1333) × 48000 = 102400, already exactly block 400.
        const int change = (int) ((2.0 + c.moment * 60.0 / c.bpm) * 48000.0) / block * block;
        const int total = change + 72000;
        std::vector<float> out;
        for (int start = 0; start < total; start += block)
        {
            if (start == change)
                p.preset (c.to);
            auto b = tone (block, 48000.0, start);
            // The play head follows the stream position in beats, so tempo-synced stages see a
            // moving transport.
            head.ppq = start / 48000.0 * c.bpm / 60.0;
            process (p, b);
            // Only the left channel is collected for the step measure.
            out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + block);
        }
        // from must be at least 1, because each step compares a sample with the one before it.
        auto largestStep = [&] (int from, int to)
        {
            float step = 0.0f;
            for (int i = from; i < to; ++i)
                step = std::max (step, std::abs (out[(size_t) i] - out[(size_t) i - 1]));
            return step;
        };
        // The reference is the largest step over the second before the change, or over the span
        // from 0.5 s after it to the end, whichever is larger.
        const float own = std::max (largestStep (change - 48000, change), largestStep (change + 24000, total));
        // The first 50 ms: the new sound's own swells may follow later.
        EXPECT_LT (largestStep (change, change + 2400), 1.1f * own) << c.from << " -> " << c.to << " at " << c.bpm << " BPM";
    }
}
