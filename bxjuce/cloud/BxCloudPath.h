#pragma once

#include <juce_core/juce_core.h>

namespace bxjuce
{

/**
    The one rule by which every provider reads a relative storage path, so that a cached copy and
    its cloud copy are always addressed alike.

    Parts are separated by "/" or "\"; empty, blank and "." parts are dropped. A path that tries to
    leave its root (a ".." part, a part starting with "~", a drive letter such as "C:", or a NUL
    character) is refused as a whole.
*/
class BxCloudPath
{
public:
    /** Splits a path into its parts; returns false (and no parts) when the path is refused. */
    static bool split (const juce::String& path, juce::StringArray& parts);

    /** The file at a path below a root folder, or a default juce::File when the path is refused,
        names no part, or would not lie inside the root. */
    static juce::File resolveBelow (const juce::File& root, const juce::String& path);

    static constexpr const char* invalidPathText = "Invalid file path.";
};

} // namespace bxjuce
