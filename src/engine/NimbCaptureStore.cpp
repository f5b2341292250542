/*
 * Passes held audio between threads. The audio thread publishes captures into three slots guarded
 * by atomic states. read copies the newest ready slot into a shared clip under the lock. queue
 * hands a copy to the audio thread through pending, and clips the audio thread has used come back
 * through retired to be deleted here.
 */
#include "NimbCaptureStore.h"

NimbCaptureStore::NimbCaptureStore()
{
    for (auto& slot : slots)
        slot.clip.sampleRate = 48000.0;
}

NimbCaptureStore::~NimbCaptureStore()
{
    // Deletes a queued clip the audio thread never took.
    delete pending.exchange (nullptr);
    deleteRetired();
}

void NimbCaptureStore::prepare (double sampleRate)
{
    const juce::ScopedLock sl (lock);
    // Four seconds plus one frame: at 48000 Hz each buffer holds 192001 floats.
    const auto capacity = (size_t) (int (4.0 * sampleRate) + 1);
    for (auto& slot : slots)
    {
        slot.state.store (0);
        slot.clip.length = 0;
        slot.clip.channels[0].assign (capacity, 0.0f);
        slot.clip.channels[1].assign (capacity, 0.0f);
        slot.clip.onsets.assign (capacity, 0.0f);
    }
    latest.store (0);
    lastRead = 0;
    cached.reset();
}

NimbClipPtr NimbCaptureStore::read()
{
    const juce::ScopedLock sl (lock);
    deleteRetired();
    const auto newest = latest.load();
    if (newest != lastRead)
    {
        for (auto& slot : slots)
        {
            int ready = 2;
            // Moving a ready slot to 3 stops publish from claiming or freeing it during the copy;
            // the slot is set back to ready afterwards.
            if (! slot.state.compare_exchange_strong (ready, 3))
                continue;
            if (slot.sequence >= lastRead)
            {
                auto copy = std::make_shared<NimbClip>();
                const auto n = (size_t) slot.clip.length;
                copy->sampleRate = slot.clip.sampleRate;
                copy->length = slot.clip.length;
                copy->channels[0].assign (slot.clip.channels[0].begin(), slot.clip.channels[0].begin() + (std::ptrdiff_t) n);
                copy->channels[1].assign (slot.clip.channels[1].begin(), slot.clip.channels[1].begin() + (std::ptrdiff_t) n);
                copy->onsets.assign (slot.clip.onsets.begin(), slot.clip.onsets.begin() + (std::ptrdiff_t) n);
                cached = std::move (copy);
                lastRead = slot.sequence;
            }
            slot.state.store (2);
        }
    }
    return cached;
}

std::uint64_t NimbCaptureStore::queue (const NimbClipPtr& clip)
{
    const juce::ScopedLock sl (lock);
    deleteRetired();
    auto* copy = clip != nullptr ? new NimbClip (*clip) : new NimbClip();
    copy->next = nullptr;
    const auto request = ++requests;
    copy->request = request;
    // The engine's envelope ring drives attack preservation while frozen;
    // build it here so the audio thread never has to.
    if (copy->length > 0 && ! copy->hasOnsets())
        copy->buildOnsets();
    // Replaces any request the audio thread has not taken yet, and the older copy is deleted.
    delete pending.exchange (copy);
    return request;
}

void NimbCaptureStore::retire (NimbClip* clip) noexcept
{
    // A lock-free push onto the retired list, which read, queue and the destructor empty.
    auto* head = retired.load();
    do
        clip->next = head;
    while (! retired.compare_exchange_weak (head, clip));
}

void NimbCaptureStore::deleteRetired()
{
    auto* clip = retired.exchange (nullptr);
    while (clip != nullptr)
    {
        auto* next = clip->next;
        delete clip;
        clip = next;
    }
}
