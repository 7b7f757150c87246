#pragma once

#include <juce_core/juce_core.h>

namespace bxjuce
{

/**
    The file in a cloud provider's cache folder that lists the saved files not yet on the service,
    so that they are still sent after the program has been restarted.

    The form is plain text: the line "bxjuce pending uploads 1 <count>", then one line for each
    path, its parts joined by "/" and every byte other than a letter, a digit or one of - . _ / ~
    written as "%" and two upper-case hexadecimal digits; every line ends with a line feed. A file
    that breaks any rule of this form, or that goes beyond the bounds below, holds no paths.
*/
class BxPendingUploads
{
public:
    static constexpr int maxPaths = 4096;
    /** Of one path's line, escaped, without its line feed. */
    static constexpr int maxLineBytes = 2048;
    static constexpr juce::int64 maxFileBytes = 64 + (juce::int64) maxPaths * (maxLineBytes + 1);

    /** The paths that a pending-uploads file's bytes hold, in their order, or none at all when
        the bytes are not such a file. Reads nothing but the bytes. */
    static juce::StringArray parse (const void* data, size_t size);

    /** The file's bytes for these paths. A path that names nothing or would not come back the
        same from the file is left out, and so is any path after the first maxPaths. */
    static juce::MemoryBlock format (const juce::StringArray& paths);

    /** The paths in the file; none when it is missing, damaged or too large. */
    static juce::StringArray read (const juce::File& file);

    /** Replaces the file as a whole; with no paths to keep, the file is deleted. */
    static bool write (const juce::File& file, const juce::StringArray& paths);
};

} // namespace bxjuce
