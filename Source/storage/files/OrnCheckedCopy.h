#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The one way the product copies and moves the player's files.

    The framework's copy ignores a write that the disk cut short (on a full disk it "succeeds"
    with a shorter file), and its move falls back to that copy between disks and then deletes
    the original. Here every write is checked, the copy goes to a temporary file beside the
    target, is flushed and measured against its source, and only then takes the target's place;
    on any failure the temporary file goes and the target is as it was. An original is deleted
    only once its copy is known whole. Every result says what failed and why. */
class OrnCheckedCopy
{
public:
    /** What a long copy reports on the way and asks whether it is to stop ("Cancelled"). */
    struct Progress
    {
        std::function<bool()> shouldStop;
        std::function<void (juce::int64)> bytesDone;
    };

    /** Copies a regular file over target (its folder created when missing). */
    [[nodiscard]] static juce::Result copyFile (const juce::File& source, const juce::File& target,
                                                const Progress& progress = {});

    /** Writes the bytes over target the same way. */
    [[nodiscard]] static juce::Result writeData (const void* data, size_t size, const juce::File& target,
                                                 const Progress& progress = {});

    /** Writes what a stream gives, to its end, over target the same way (a download: a stream
        that knows its length and ends short fails). */
    [[nodiscard]] static juce::Result writeStream (juce::InputStream& in, const juce::File& target,
                                                   const Progress& progress = {});

    /** Moves a regular file to target: renamed where source and target share a disk, else
        copied, and the source deleted once the copy is whole. */
    [[nodiscard]] static juce::Result moveFile (const juce::File& source, const juce::File& target);

    /** Moves what source holds into the folder target, file by file and folder by folder: an
        entry that target already has stays in source (inside folders both have, too), and so
        does anything that is no regular file or folder. Folders left empty go. A file that could
        not be moved stays in source and the others are still moved (the small bank after a
        SoundFont too large for the disk); the result names the first that failed. */
    [[nodiscard]] static juce::Result moveFolderInto (const juce::File& source, const juce::File& target);

    /** Tests stand in for another disk with this many bytes of room: moves copy instead of
        renaming, and the writes after that take this many bytes in all, the rest cut short as
        a full disk cuts them. A negative value ends it. */
    static void setOtherDiskRoomForTests (juce::int64 roomBytes);

    OrnCheckedCopy() = delete;
};
