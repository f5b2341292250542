#pragma once

#include "NimbClip.h"
#include <atomic>
#include <cstdint>

/** Hands held audio between the audio thread (publish, lock-free) and the
    message thread (read and queue, under the store's own lock). */
class NimbCaptureStore
{
public:
    struct Slot
    {
        std::atomic<int> state { 0 }; // 0 free, 1 writing, 2 ready, 3 reading
        std::uint64_t sequence = 0;
        NimbClip clip;
    };

    NimbCaptureStore();
    ~NimbCaptureStore();

    /** Sizes every slot for the capture capacity at this rate (allocates). */
    void prepare (double sampleRate);

    /** The latest published capture, or null. Message thread. */
    NimbClipPtr read();

    /** Schedules a clip to be restored into the engine and returns the
        request number its copy carries (1, 2, 3 ...). Message thread. */
    std::uint64_t queue (const NimbClipPtr& clip);

    /** Audio thread: copies a capture into a free slot without allocating.
        fill (NimbClip&) writes length frames into the slot's clip. */
    template <typename Fill>
    void publish (double sampleRate, int length, Fill&& fill)
    {
        Slot* claimed = nullptr;
        for (auto& slot : slots)
        {
            int expected = 0;
            if (slot.state.compare_exchange_strong (expected, 1))
            {
                claimed = &slot;
                break;
            }
        }
        if (claimed == nullptr)
            return;

        claimed->clip.sampleRate = sampleRate;
        claimed->clip.length = length;
        fill (claimed->clip);
        claimed->sequence = ++publishCounter;
        claimed->state.store (2);
        latest.store (claimed->sequence);

        for (auto& slot : slots)
        {
            int ready = 2;
            if (&slot != claimed)
                slot.state.compare_exchange_strong (ready, 0);
        }
    }

    /** Audio thread: takes the clip waiting to be restored (the caller retires it). */
    NimbClip* takePending() noexcept { return pending.exchange (nullptr); }

    /** Audio thread: hands a consumed clip back for the message thread to delete. */
    void retire (NimbClip* clip) noexcept;

private:
    void deleteRetired();

    std::array<Slot, 3> slots;
    std::atomic<std::uint64_t> latest { 0 };
    std::uint64_t publishCounter = 0;
    juce::CriticalSection lock;
    NimbClipPtr cached;
    std::uint64_t lastRead = 0;
    std::atomic<NimbClip*> pending { nullptr };
    std::uint64_t requests = 0;
    std::atomic<NimbClip*> retired { nullptr };
};
