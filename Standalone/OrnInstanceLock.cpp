#include "OrnInstanceLock.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

OrnInstanceLock::OrnInstanceLock (const juce::File& folder)
{
   #if JUCE_WINDOWS
    // There the framework's lock is a named object of the system; a name of the user's own
    // makes it theirs alone.
    juce::ignoreUnused (folder);
    lock = std::make_unique<juce::InterProcessLock> ("ORK8810_" + juce::SystemStats::getLogonName());
    onlyInstance = lock->enter (0);
   #else
    const auto path = folder.getChildFile (fileName).getFullPathName();
    handle = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (handle < 0)
        return;

    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;

    if (::fcntl (handle, F_SETLK, &whole) == 0)
        return;

    onlyInstance = ! (errno == EACCES || errno == EAGAIN);
    ::close (handle);
    handle = -1;
   #endif
}

OrnInstanceLock::~OrnInstanceLock()
{
   #if ! JUCE_WINDOWS
    if (handle >= 0)
        ::close (handle);
   #endif
}
