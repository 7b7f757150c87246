#pragma once

#include <juce_core/juce_core.h>

/** Why a file of the player's could not be written, as far as the folder it goes into tells:
    a missing folder, one that cannot be written, a full disk; else the file itself. The text
    completes a sentence ("... could not be saved: the disk is full."). */
class OrnWriteFailure
{
public:
    static juce::String reasonFor (const juce::File& target);

    static constexpr const char* noFolderReason = "its folder \"%p\" does not exist or is no folder";
    static constexpr const char* readOnlyReason = "its folder \"%p\" cannot be written";
    static constexpr const char* diskFullReason = "the disk is full";
    static constexpr const char* fileReason = "the file could not be written";

    /** Less free space than this, and the volume cannot have taken a bank or a list file. */
    static constexpr juce::int64 minimumRoom = 256 * 1024;

private:
    OrnWriteFailure() = delete;
};
