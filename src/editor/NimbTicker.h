#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Calls a function on the message thread at a steady rate, for a window's
    tick. On Linux a timer file descriptor wakes the message thread's own
    event loop (or the host's, which JUCE hands its descriptors to) directly:
    one wake-up a tick. A juce::Timer costs more: its own thread wakes, posts
    a message and is woken twice more by the answer, every tick. Elsewhere,
    or when no timer descriptor can be made, it is a juce::Timer. */
class NimbTicker
{
public:
    explicit NimbTicker (std::function<void()> onTick);
    ~NimbTicker();

    /** Ticks `hz` times a second from now on; 0 stops. */
    void setRateHz (int hz);
    int rateHz() const noexcept { return rate; }

private:
    struct Descriptor;
    struct Fallback : juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override { onTick(); }
    };

    std::function<void()> onTick;
    std::shared_ptr<Descriptor> descriptor;
    Fallback fallback;
    int rate = 0;

    JUCE_DECLARE_NON_COPYABLE (NimbTicker)
};
