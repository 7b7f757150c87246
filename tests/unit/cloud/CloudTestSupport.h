#pragma once

#include "MessageLoop.h"

#include <juce_events/juce_events.h>
#include <functional>

namespace cloudtest
{

/** Runs the message loop until the condition holds or the time is up; returns the condition.
    The limit only matters when something is wrong: on a loaded machine threads and local
    connections can take seconds to get their turn, so it is generous. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 60000)
{
    return messageloop::runUntil (condition, timeoutMs);
}

/** Waits for a condition that worker threads bring about while the message loop stands still,
    so that what they post stays queued until the test lets it run. */
inline bool waitWithoutMessages (const std::function<bool()>& condition, int timeoutMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

/** Runs the message loop for a while, to show that nothing more arrives. */
inline void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}

/** A fresh folder below the test run's scratch folder, removed again afterwards. */
class ScratchFolder
{
public:
    ScratchFolder()
    {
        auto base = juce::SystemStats::getEnvironmentVariable ("ORK_TEST_TMP", {});
        auto parent = base.isNotEmpty() ? juce::File (base) : juce::File::getSpecialLocation (juce::File::tempDirectory);
        // Test cases run as parallel processes: a unique name keeps them out of each other's way.
        folder = parent.getChildFile ("cloud").getChildFile ("case-" + juce::Uuid().toString());
        for (int attempt = 0; attempt < 3 && ! folder.isDirectory(); ++attempt)
            folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};

inline juce::MemoryBlock bytes (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace cloudtest
