#pragma once

#include <juce_core/juce_core.h>

/** Keeps the standalone program to one running instance per user.

    The framework's own lock is one file in a folder that every user shares: while another user's
    instance runs (or after it left a lock file that this user may not open), every start of this
    user's ends at once and says nothing. This lock lives in the user's own data folder instead,
    so that only the user's own instance counts. It is released when the object goes, or by the
    system when the process ends in any way. */
class OrnInstanceLock
{
public:
    /** Tries to take the lock in folder. */
    explicit OrnInstanceLock (const juce::File& folder);
    ~OrnInstanceLock();

    /** False only when another running instance holds the lock. A lock that cannot be taken
        for any other reason (no folder, a file system without locks) lets the program run:
        better two instances than none. */
    bool isOnlyInstance() const noexcept { return onlyInstance; }

    /** The lock file's name inside the folder. */
    static constexpr const char* fileName = ".ORK8810-instance.lock";

private:
    bool onlyInstance = true;
   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> lock;
   #else
    int handle = -1;
   #endif

    JUCE_DECLARE_NON_COPYABLE (OrnInstanceLock)
};
