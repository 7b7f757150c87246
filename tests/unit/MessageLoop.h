#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace messageloop
{

/** Runs the framework's message loop on the test's thread until the condition holds or the
    time is up; returns the condition. */
inline bool runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

/** Delivers every message already waiting, and returns when none is left. */
inline void deliverPending()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

}
