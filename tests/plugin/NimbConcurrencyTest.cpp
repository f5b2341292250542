#include "helpers/NimbAllocationCounter.h"
#include "helpers/NimbTestHost.h"
#include "helpers/NimbTestSignals.h"
#include "plugin/NimbProcessor.h"
#include <gtest/gtest.h>
#include <thread>

// The held-audio hand-over under load: an audio thread processes blocks
// while the message thread freezes, reads, restores, switches slots, drags a
// knob and saves and restores the state, and a host thread saves and
// restores the state too. The audio thread must never allocate or
// free, and (under scripts/tsan) nothing may race.

TEST (NimbConcurrency, MessageThreadWorkWhileAudioRuns)
{
    juce::MessageManager::getInstance();
    NimbProcessor p;
    p.prepareToPlay (48000.0, 256);
    nimbSetParameter (p, "freeze", 1.0f);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::size_t audioAllocations = 0, audioFrees = 0;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        NimbAllocationCounter counter;
        for (juce::int64 start = 0; ! stop.load(); start += 256)
        {
            NimbTestSignals::sine (buffer, 220.0, 48000.0, 0.3f, start);
            p.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
        audioAllocations = counter.allocations();
        audioFrees = counter.frees();
    });

    const auto encodedState = [&p]
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    };

    // A host saving and restoring the project on a thread of its own while
    // the user drags knobs: no lock-order inversion may exist between them.
    std::thread host ([&]
    {
        while (! stop.load())
        {
            const auto state = encodedState();
            p.setStateInformation (state.getData(), (int) state.getSize());
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });
    auto& space = *p.parameters().getParameter ("space");

    int heldReads = 0;
    for (int i = 0; i < 400; ++i)
    {
        if (const auto held = p.frozenClip())
        {
            ++heldReads;
            if (i % 3 == 0)
                p.restoreFrozen (held);
            if (i % 17 == 0)
                p.restoreFrozen (NimbClip::decode (held->encode()));
        }
        if (i % 5 == 0)
            p.selectComparison (i % 2);
        if (i % 7 == 0)
            p.setValue ("freeze", (i / 7) % 3 == 0 ? 0.0f : 1.0f);
        if (i % 23 == 0)
        {
            const auto state = encodedState();
            p.setStateInformation (state.getData(), (int) state.getSize());
        }
        space.beginChangeGesture();
        space.setValueNotifyingHost ((float) (i % 10) / 10.0f);
        space.endChangeGesture();
        const int target = blocks.load() + 2;
        while (blocks.load() < target)
            std::this_thread::yield();
    }

    stop.store (true);
    audio.join();
    host.join();
    EXPECT_GT (heldReads, 50);
    EXPECT_EQ (audioAllocations, 0u);
    EXPECT_EQ (audioFrees, 0u);
}

TEST (NimbConcurrency, RestoredHeldAudioIsNeverMissingWhileTheAudioThreadTakesIt)
{
    // Nothing is held before each restore (silence cannot be frozen). From
    // the moment restoreFrozen returns, every reader (a state save, an undo
    // capture) must find the clip: the pending one or the applied one.
    NimbProcessor p;
    p.prepareToPlay (48000.0, 512);
    nimbSetParameter (p, "freeze", 1.0f);
    auto clip = std::make_shared<NimbClip>();
    clip->length = 4800;
    for (auto& channel : clip->channels)
        channel.assign (4800, 0.2f);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            buffer.clear();
            p.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });
    const auto waitForBlocks = [&blocks] (int count)
    {
        const int target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::yield();
    };

    int missing = 0, reads = 0;
    for (int round = 0; round < 60; ++round)
    {
        p.restoreFrozen (nullptr);
        waitForBlocks (2);
        ASSERT_EQ (p.frozenClip(), nullptr);

        p.restoreFrozen (clip);
        const int target = blocks.load() + 3;
        while (blocks.load() < target)
        {
            ++reads;
            if (p.frozenClip() == nullptr)
                ++missing;
        }
    }
    stop.store (true);
    audio.join();
    EXPECT_EQ (missing, 0) << "of " << reads << " reads";
}
