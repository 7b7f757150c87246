#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

/** A tiny file system of its own (tmpfs) mounted on a folder for one test, which fill() then
    leaves without a free byte: a save into it meets a full disk as the player's would. Mounting
    needs root (tests and CI run as root); where it is refused, mounted() is false and
    whyNotMounted() says why, for the test to skip with. */
class SmallDisk
{
public:
    SmallDisk (const juce::File& folder, int kibibytes)
        : where (folder)
    {
        where.createDirectory();
        const auto options = "size=" + juce::String (kibibytes) + "k,mode=0755";

        if (::mount ("tmpfs", where.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) == 0)
            isMounted = true;
        else
            reason = "mounting a tmpfs was refused: " + juce::String (std::strerror (errno));
    }

    ~SmallDisk()
    {
        if (isMounted)
            ::umount2 (where.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    bool mounted() const noexcept { return isMounted; }
    const juce::String& whyNotMounted() const noexcept { return reason; }
    const juce::File& folder() const noexcept { return where; }

    /** Takes every free block with a filler file; true when none is left. */
    bool fill()
    {
        {
            juce::FileOutputStream out (where.getChildFile ("filler"));
            const juce::HeapBlock<char> block (4096, true);

            for (int i = 0; i < 1 << 16 && out.openedOk() && out.getStatus().wasOk(); ++i)
                if (! out.write (block, 4096))
                    break;

            out.flush();
        }

        return where.getBytesFreeOnVolume() == 0;
    }

private:
    juce::File where;
    bool isMounted = false;
    juce::String reason;

    JUCE_DECLARE_NON_COPYABLE (SmallDisk)
};
