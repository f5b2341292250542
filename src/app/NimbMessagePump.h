#pragma once

#include <juce_events/juce_events.h>
#include <functional>

namespace juce
{
// JUCE's own Linux event-loop step; modal loops are off in this build, so the
// tests drive the message queue through it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Delivers posted messages on this (message) thread until `done` holds or
    the time runs out; returns whether `done` held. */
inline bool nimbPumpMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    }
    return true;
}
