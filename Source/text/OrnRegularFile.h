#pragma once

#include <juce_core/juce_core.h>

/** Whether a path names an ordinary file with contents, as every reader of the user's files
    asks before it opens one.

    Opening a named pipe waits for a writer that may never come, and a device gives endless or
    never-ending data; the framework's checks take both for files. A link is followed: what
    counts is the file it leads to. */
class OrnRegularFile
{
public:
    /** True when the path (after links) is a regular file. */
    static bool isRegular (const juce::File& file);

    /** Something other than a regular file or a folder stands at the path: a reader takes it
        for a damaged file rather than a missing one. */
    static bool isSomethingElse (const juce::File& file);

    enum class Read { read, unreadable, tooLarge };

    /** The whole file, when it is a regular file (nothing else is opened) of at most maxBytes,
        even when it grows while it is read; data is empty otherwise. */
    static Read readWhole (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxBytes);

    OrnRegularFile() = delete;
};
