/*
 * Tests the target's folder in a fixed order, existence before write access before free space, and
 * turns the first obstacle found into a localised phrase.
 */
#include "OrnWriteFailure.h"

juce::String OrnWriteFailure::reasonFor (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    const auto withPath = [&folder] (const char* text) { return TRANS (text).replace ("%p", folder.getFullPathName()); };

    if (! folder.isDirectory())
        return withPath (noFolderReason);

    if (! folder.hasWriteAccess())
        return withPath (readOnlyReason);

    if (folder.getBytesFreeOnVolume() < minimumRoom)
        return TRANS (diskFullReason);

    return TRANS (fileReason);
}
