#pragma once

#include <juce_core/juce_core.h>

/** What saves that never finished leave behind.

    Every file the product keeps is written to a temporary file beside it, which then takes its
    place. A save cut short (the program killed, the machine switched off) leaves that temporary
    file, and each such start would add another. At start the leftovers of our own files are
    removed: only names that the framework's temporary files give our known files, only plain
    files, and only ones old enough that no save still running in another instance can own
    them. */
class OrnInterruptedSaves
{
public:
    /** Long enough that a save still under way (it takes milliseconds) is never disturbed. */
    static constexpr juce::int64 minimumAgeMs = 10000;

    /** True when name is what a temporary file for target (a file name) is called, plain or
        hidden. */
    static bool isLeftoverOf (const juce::String& name, const juce::String& target);

    /** Removes from folder the leftovers of the files named in targets that were last written
        before now minus minimumAgeMs; returns how many went. */
    static int removeLeftovers (const juce::File& folder, const juce::StringArray& targets, juce::Time now = juce::Time::getCurrentTime());

    OrnInterruptedSaves() = delete;
};
