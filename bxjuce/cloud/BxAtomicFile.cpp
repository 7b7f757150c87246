#include "BxAtomicFile.h"

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace bxjuce
{

bool BxAtomicFile::replace (const juce::File& file, const void* data, size_t size, int posixPermissions)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (posixPermissions);

    // The write and the flush checked through the stream's status, which a failed write of the
    // system sets; the framework's replace would not look at the flush.
    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
   #else
    const auto folder = file.getParentDirectory();
    const auto temp = folder.getNonexistentChildFile ("." + file.getFileName(), ".tmp", false);
    const auto mode = (mode_t) posixPermissions;
    const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);

    if (fd < 0)
        return false;

    // The process's umask may have narrowed the mode, never widened it; set it exactly.
    bool ok = ::fchmod (fd, mode) == 0;
    auto* bytes = static_cast<const char*> (data);
    size_t remaining = size;

    while (ok && remaining > 0)
    {
        const auto written = ::write (fd, bytes, remaining);

        if (written <= 0)
            ok = false;
        else
        {
            bytes += written;
            remaining -= (size_t) written;
        }
    }

    ok = (::fsync (fd) == 0) && ok;
    ok = (::close (fd) == 0) && ok;

    if (ok && ::rename (temp.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0)
        return true;

    temp.deleteFile();
    return false;
   #endif
}

} // namespace bxjuce
