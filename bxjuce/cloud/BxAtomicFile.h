#pragma once

#include <juce_core/juce_core.h>

namespace bxjuce
{

/**
    Replaces a file's whole content so that a reader finds either the old content or the new, never
    a part: the bytes go to a temporary file beside it, which is flushed to disk and then renamed
    over the file.
*/
class BxAtomicFile
{
public:
    /** On POSIX systems the temporary file is created with the given permission bits before
        anything is written into it; Windows keeps its folder's access rules. The folder must
        exist. Returns whether the file now holds the bytes. */
    static bool replace (const juce::File& file, const void* data, size_t size, int posixPermissions);
};

} // namespace bxjuce
