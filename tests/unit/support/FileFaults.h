#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if JUCE_LINUX
 #include <sys/fsuid.h>
#endif

/** Faults of the disk that tests must meet for real, also when they run as root (CI does), who
    reads any file whatever its mode and writes past every permission. */
namespace filefaults
{
    /** Makes every file write beyond a size fail, as a full disk would. */
    struct ScopedFileSizeLimit
    {
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previous);
            rlimit limit = previous;
            limit.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limit);
        }

        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedFileSizeLimit)
    };

    /** Files that are there and that the calling thread cannot open, as for a player whose
        permissions forbid it: mode 000, and for root the thread's file-system identity is an
        ordinary user's meanwhile (Linux keeps it per thread, and drops root's overrides with
        it), so that the open really fails. Their folders are opened to everyone, so that a save
        over them would go through: nothing but the code under test keeps them. One scope per
        thread at a time: the identity it takes could not change the next file's mode. */
    struct ScopedUnreadableFile
    {
        explicit ScopedUnreadableFile (const juce::File& f) : ScopedUnreadableFile (juce::Array<juce::File> { f }) {}

        explicit ScopedUnreadableFile (const juce::Array<juce::File>& f) : files (f)
        {
            for (const auto& file : files)
            {
                ::chmod (file.getFullPathName().toRawUTF8(), 0);
                ::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0777);
            }

           #if JUCE_LINUX
            if (::geteuid() == 0)
            {
                ::setfsgid (nobody);
                ::setfsuid (nobody);
                dropped = true;
            }
           #endif
        }

        ~ScopedUnreadableFile()
        {
           #if JUCE_LINUX
            if (dropped)
            {
                ::setfsuid (0);
                ::setfsgid (0);
            }
           #endif

            for (const auto& file : files)
            {
                ::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
                ::chmod (file.getFullPathName().toRawUTF8(), 0644);
            }
        }

        /** True when the thread indeed cannot open any of them (the test's own check of the fault). */
        bool holds() const
        {
            for (const auto& file : files)
                if (! file.existsAsFile() || juce::FileInputStream (file).openedOk())
                    return false;

            return true;
        }

        static constexpr unsigned nobody = 65534;
        juce::Array<juce::File> files;
        bool dropped = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedUnreadableFile)
    };
}
