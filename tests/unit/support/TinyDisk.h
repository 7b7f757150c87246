#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <cerrno>
 #include <cstring>
 #include <sys/mount.h>
#endif

/** A small file system of its own (tmpfs) mounted on a folder for one test: a disk that fills
    up as a real one does, with the short write and the "No space left on device" a real one
    gives. Mounting needs the rights of root; where it is refused, isMounted is false and
    whyNot says why, for the test to skip with. */
class TinyDisk
{
public:
    TinyDisk (const juce::File& mountPoint, int kilobytes)
        : folder (mountPoint)
    {
       #if JUCE_LINUX
        folder.createDirectory();
        const auto options = "size=" + juce::String (kilobytes) + "k";

        if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) == 0)
            mounted = true;
        else
            reason = "mounting a tmpfs was refused: " + juce::String (std::strerror (errno));
       #else
        juce::ignoreUnused (kilobytes);
        reason = "a tmpfs is mounted on Linux only";
       #endif
    }

    ~TinyDisk()
    {
       #if JUCE_LINUX
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
       #endif
    }

    bool isMounted() const noexcept { return mounted; }
    std::string whyNot() const { return reason.toStdString(); }
    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
    bool mounted = false;
    juce::String reason;

    JUCE_DECLARE_NON_COPYABLE (TinyDisk)
};
