/*
 * Checks that NimbProcessor's audio-thread calls neither allocate nor free once prepared, counting
 * both with NimbAllocationCounter around each call. Shared parameter scenarios run across three
 * sample rates and four block sizes with a moving play head, mixing normal and bypassed blocks and
 * switching freeze on halfway through. Two further tests cover taking in a clip restored from the
 * message thread, and the reset and tail queries.
 */
#include "helpers/NimbAllocationCounter.h"
#include "helpers/NimbTestHost.h"
#include "helpers/NimbTestSignals.h"
#include "plugin/NimbProcessor.h"
#include <gtest/gtest.h>

// The audio thread must never allocate: every stage is sized in prepare.

namespace
{
struct Scenario
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

// The repeat and gate rhythm scenarios differ only in stutterMode, with tremolo disabled in both.
const Scenario scenarios[] = {
    { "refined defaults", {} },
    { "original", { { "refined", 0.0f } } },
    { "everything on",
      { { "shimmer", 0.8f }, { "drift", 20.0f }, { "filterOn", 1.0f }, { "echoOn", 1.0f }, { "panOn", 1.0f },
        { "stutterOn", 1.0f }, { "flow1Target", 1.0f }, { "flow2Target", 4.0f }, { "followTarget", 6.0f },
        { "spaceDuck", 0.7f }, { "spaceSwell", 300.0f } } },
    { "repeat rhythm", { { "stutterOn", 1.0f }, { "tremoloEnabled", 0.0f }, { "stutterMode", 0.0f } } },
    { "gate rhythm", { { "stutterOn", 1.0f }, { "tremoloEnabled", 0.0f }, { "stutterMode", 1.0f } } },
};
} // namespace

TEST (NimbRealtime, ProcessBlockNeverAllocates)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int blockSize : { 1, 64, 512, 4096 })
            for (const auto& scenario : scenarios)
            {
                NimbProcessor p;
                NimbTestPlayHead head;
                head.bpm = 123.0;
                head.ppq = 0.0;
                head.playing = true;
                p.setPlayHead (&head);
                for (const auto& [id, value] : scenario.values)
                    nimbSetParameter (p, id, value);
                // Parameters are set before prepare so sizing sees them; freeze is switched later,
                // during the run.
                p.prepareToPlay (rate, blockSize);

                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                // At least 8 blocks and at least 1.5 s of audio: 44100 Hz with 4096-sample blocks
                // gives 16 blocks, while 96 kHz with 1-sample blocks gives 144000.
                const int blocks = std::max (8, (int) (1.5 * rate) / blockSize);
                std::size_t allocations = 0, frees = 0;
                for (int n = 0; n < blocks; ++n)
                {
                    NimbTestSignals::sine (buffer, 220.0, rate, 0.4f, (juce::int64) n * blockSize);
                    if (n == blocks / 2)
                        nimbSetParameter (p, "freeze", 1.0f); // freeze takes hold mid-run
                    // Created after the sine is written, so signal generation is not counted.
                    NimbAllocationCounter counter;
                    // Every fifth block (n = 4, 9, 14, …) goes through the bypassed path.
                    if (n % 5 == 4)
                        p.processBlockBypassed (buffer, midi);
                    else
                        p.processBlock (buffer, midi);
                    allocations += counter.allocations();
                    frees += counter.frees();
                    // 2.05 is 123 / 60, the beats per second at this tempo, so ppq advances by
                    // exactly the beats in the block just processed.
                    head.ppq = *head.ppq + blockSize / rate * 2.05;
                }
                EXPECT_EQ (allocations, 0u) << scenario.name << " at " << rate << " Hz, block " << blockSize;
                EXPECT_EQ (frees, 0u) << scenario.name << " at " << rate << " Hz, block " << blockSize;
            }
}

TEST (NimbRealtime, RestoringHeldAudioDoesNotAllocateOnTheAudioThread)
{
    NimbProcessor p;
    p.prepareToPlay (48000.0, 512);
    nimbSetParameter (p, "freeze", 1.0f);
    // Length and per-channel data agree: 44100 samples at 44.1 kHz, one second of constant 0.1,
    // differing from the prepared 48 kHz.
    auto clip = std::make_shared<NimbClip>();
    clip->sampleRate = 44100.0;
    clip->length = 44100;
    for (auto& ch : clip->channels)
        ch.assign (44100, 0.1f);
    p.restoreFrozen (clip); // message thread: resamples and queues

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    NimbAllocationCounter counter;
    // The first block after the restore takes in the queued clip, which must leave the held flag
    // set.
    p.processBlock (buffer, midi);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);
    EXPECT_TRUE (p.frozenHeld().load());
}

TEST (NimbRealtime, ResetAndTailQueriesNeverAllocate)
{
    // Hosts call both from the audio thread, between or around blocks.
    for (const auto& scenario : scenarios)
        for (const float freeze : { 0.0f, 1.0f })
        {
            NimbProcessor p;
            for (const auto& [id, value] : scenario.values)
                nimbSetParameter (p, id, value);
            // Each scenario runs with freeze both off and on.
            nimbSetParameter (p, "freeze", freeze);
            p.prepareToPlay (48000.0, 512);

            NimbAllocationCounter counter;
            const double tail = p.getTailLengthSeconds();
            p.reset();
            EXPECT_EQ (counter.allocations(), 0u) << scenario.name << ", freeze " << freeze;
            EXPECT_EQ (counter.frees(), 0u) << scenario.name << ", freeze " << freeze;
            // Every scenario reports a tail of at least 30 s.
            EXPECT_GE (tail, 30.0) << scenario.name;
        }
}
