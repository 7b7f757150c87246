#include "OrnCheckedCopy.h"

#include "OrnRegularFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace
{
constexpr size_t chunkSize = 1 << 20;
const char* const cancelledMessage = "Cancelled";
const char* const noSpaceReason = "not enough space on the disk";

std::atomic<juce::int64>& otherDiskRoom()
{
    static std::atomic<juce::int64> room { -1 };
    return room;
}

bool onOtherTestDisk() { return otherDiskRoom().load() >= 0; }

/** A temporary file that went gives its room back, as on a real disk. */
void giveBackRoom (juce::int64 bytes)
{
    auto& room = otherDiskRoom();
    auto left = room.load();

    while (left >= 0 && ! room.compare_exchange_weak (left, left + bytes)) {}
}

/** How many of size bytes the stand-in disk of the tests still takes. */
size_t roomFor (size_t size)
{
    auto& room = otherDiskRoom();
    auto left = room.load();

    for (;;)
    {
        if (left < 0)
            return size;

        const auto taken = juce::jmin ((juce::int64) size, left);

        if (room.compare_exchange_weak (left, left - taken))
            return (size_t) taken;
    }
}

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

juce::String reasonFor (const juce::Result& status, const juce::String& fallback)
{
    if (status.wasOk())
        return fallback;

    const auto message = status.getErrorMessage();

   #if ! JUCE_WINDOWS
    if (message == juce::String (std::strerror (ENOSPC)) || message == juce::String (std::strerror (EDQUOT)))
        return noSpaceReason;
   #endif

    return message;
}

juce::String readFailureReason (const juce::File& source)
{
    if (! source.exists())
        return "it does not exist";

    // A pipe or a device would hold the copy in its open or read it without end.
    if (! OrnRegularFile::isRegular (source))
        return "it is no regular file";

    return "it could not be read";
}

std::filesystem::path pathOf (const juce::File& file)
{
   #if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
   #else
    return std::filesystem::path (file.getFullPathName().toStdString());
   #endif
}

/** A rename that never copies: it fails between disks, where the framework's would copy
    unchecked and delete the original. */
bool renameOnSameDisk (const juce::File& source, const juce::File& target)
{
    if (onOtherTestDisk())
        return false;

    std::error_code error;
    std::filesystem::rename (pathOf (source), pathOf (target), error);
    return ! error;
}

/** The bytes of one copy on their way to a temporary file beside the target. */
class TemporaryWrite
{
public:
    explicit TemporaryWrite (const juce::File& t) : target (t), temporary (t) {}

    ~TemporaryWrite()
    {
        if (! finished)
            giveBackRoom (written);
    }

    /** Empty when the temporary file is open; else why not. */
    juce::String open()
    {
        if (target == juce::File() || target.isDirectory())
            return "a folder stands there";

        if (const auto created = target.getParentDirectory().createDirectory(); created.failed())
            return "the folder for it could not be made (" + created.getErrorMessage() + ")";

        // Unbuffered, so that each write is checked as it goes to the disk: the framework's
        // buffered stream drops the result of the write that empties its buffer.
        out = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 0);

        if (! out->openedOk())
            return "a temporary file beside it could not be made (" + out->getStatus().getErrorMessage() + ")";

        return {};
    }

    /** Empty when all of the bytes were written; else why not. */
    juce::String write (const void* data, size_t size)
    {
        const auto allowed = roomFor (size);

        if (allowed > 0 && ! out->write (data, allowed))
            return reasonFor (out->getStatus(), noSpaceReason);

        written += (juce::int64) allowed;
        return allowed < size ? juce::String (noSpaceReason) : juce::String();
    }

    /** Flushes, closes and measures the copy, then puts it in the target's place. Empty when the
        target now holds expected bytes; else why not, with the target as it was. */
    juce::String finish (juce::int64 expected)
    {
        out->flush();
        const auto status = out->getStatus();
        out.reset();

        if (status.failed())
            return reasonFor (status, noSpaceReason);

        const auto size = temporary.getFile().getSize();

        if (size != expected || written != expected)
            return "the copy came out " + juce::String (size) + " of " + juce::String (expected) + " bytes";

        if (! temporary.overwriteTargetFileWithTemporary())
            return "the copy could not take the place of the file there";

        finished = true;
        return {};
    }

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> out;
    juce::int64 written = 0;
    bool finished = false;
};

bool stopped (const OrnCheckedCopy::Progress& progress) { return progress.shouldStop && progress.shouldStop(); }

/** The bytes of in, to its end, over target; expected is its length when known (else -1). */
juce::String streamInto (juce::InputStream& in, juce::int64 expected, const juce::File& target,
                         const OrnCheckedCopy::Progress& progress)
{
    TemporaryWrite copy (target);

    if (auto problem = copy.open(); problem.isNotEmpty())
        return problem;

    juce::HeapBlock<char> buffer (chunkSize);
    juce::int64 done = 0;

    while (expected < 0 || done < expected)
    {
        if (stopped (progress))
            return cancelledMessage;

        const auto wanted = expected < 0 ? (juce::int64) chunkSize : juce::jmin ((juce::int64) chunkSize, expected - done);
        const auto got = in.read (buffer.get(), (int) wanted);

        if (got < 0 || (got == 0 && expected >= 0))
            return "it could not be read to its end";

        if (got == 0)
            break;

        if (auto problem = copy.write (buffer.get(), (size_t) got); problem.isNotEmpty())
            return problem;

        done += got;

        if (progress.bytesDone)
            progress.bytesDone (got);
    }

    if (const auto total = in.getTotalLength(); total >= 0 && total != done)
        return "it ended after " + juce::String (done) + " of " + juce::String (total) + " bytes";

    return copy.finish (done);
}

juce::String copyInto (const juce::File& source, const juce::File& target, const OrnCheckedCopy::Progress& progress)
{
    if (! OrnRegularFile::isRegular (source))
        return readFailureReason (source);

    juce::FileInputStream in (source);

    if (! in.openedOk())
        return readFailureReason (source) + " (" + in.getStatus().getErrorMessage() + ")";

    // The file's length is asked again at the end: a file that changed meanwhile fails.
    return streamInto (in, in.getTotalLength(), target, progress);
}

juce::Result failure (const juce::String& what, const juce::String& reason)
{
    return juce::Result::fail (reason == cancelledMessage ? reason : what + ": " + reason);
}
} // namespace

juce::Result OrnCheckedCopy::copyFile (const juce::File& source, const juce::File& target, const Progress& progress)
{
    if (source == target)
        return OrnRegularFile::isRegular (source) ? juce::Result::ok()
                                                  : failure ("Could not copy " + quoted (source.getFullPathName()), readFailureReason (source));

    const auto problem = copyInto (source, target, progress);

    if (problem.isEmpty())
        return juce::Result::ok();

    return failure ("Could not copy " + quoted (source.getFileName()) + " to " + quoted (target.getFullPathName()), problem);
}

juce::Result OrnCheckedCopy::writeData (const void* data, size_t size, const juce::File& target, const Progress& progress)
{
    const auto what = "Could not write " + quoted (target.getFullPathName());

    if (stopped (progress))
        return failure (what, cancelledMessage);

    TemporaryWrite write (target);

    if (auto problem = write.open(); problem.isNotEmpty())
        return failure (what, problem);

    if (auto problem = size > 0 ? write.write (data, size) : juce::String(); problem.isNotEmpty())
        return failure (what, problem);

    if (progress.bytesDone)
        progress.bytesDone ((juce::int64) size);

    if (stopped (progress))
        return failure (what, cancelledMessage);

    if (auto problem = write.finish ((juce::int64) size); problem.isNotEmpty())
        return failure (what, problem);

    return juce::Result::ok();
}

juce::Result OrnCheckedCopy::writeStream (juce::InputStream& in, const juce::File& target, const Progress& progress)
{
    if (const auto problem = streamInto (in, -1, target, progress); problem.isNotEmpty())
        return failure ("Could not write " + quoted (target.getFullPathName()), problem);

    return juce::Result::ok();
}

juce::Result OrnCheckedCopy::moveFile (const juce::File& source, const juce::File& target)
{
    const auto what = "Could not move " + quoted (source.getFileName()) + " to " + quoted (target.getFullPathName());

    if (source == target)
        return juce::Result::ok();

    if (! OrnRegularFile::isRegular (source))
        return failure (what, readFailureReason (source));

    if (renameOnSameDisk (source, target))
        return juce::Result::ok();

    if (const auto problem = copyInto (source, target, {}); problem.isNotEmpty())
        return failure (what, problem);

    if (! source.deleteFile())
        return failure (what, "the copy is whole, but the original could not be removed");

    return juce::Result::ok();
}

namespace
{
/** The failures of one folder move: the first one's result, and how many there were. */
struct FolderMoveFailures
{
    juce::Result first = juce::Result::ok();
    int count = 0;

    void note (const juce::Result& moved)
    {
        if (moved.failed() && count++ == 0)
            first = moved;
    }
};

void moveEntries (const juce::File& source, const juce::File& target, FolderMoveFailures& failures)
{
    if (const auto created = target.createDirectory(); created.failed())
        return failures.note (failure ("Could not make the folder " + quoted (target.getFullPathName()), created.getErrorMessage()));

    // In the order of their names, so that what a full disk keeps back does not depend on the
    // order a file system lists.
    auto entries = source.findChildFiles (juce::File::findFilesAndDirectories, false);
    entries.sort();

    for (const auto& entry : entries)
    {
        const auto destination = target.getChildFile (entry.getFileName());

        if (entry.isDirectory() && ! entry.isSymbolicLink())
        {
            if (! destination.exists() && renameOnSameDisk (entry, destination))
                continue;

            if (destination.exists() && ! destination.isDirectory())
                continue;

            moveEntries (entry, destination, failures);

            if (entry.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                entry.deleteFile();
        }
        else if (OrnRegularFile::isRegular (entry) && ! destination.exists())
        {
            failures.note (OrnCheckedCopy::moveFile (entry, destination));
        }
    }
}
} // namespace

juce::Result OrnCheckedCopy::moveFolderInto (const juce::File& source, const juce::File& target)
{
    if (! source.isDirectory())
        return failure ("Could not move the files of " + quoted (source.getFullPathName()), "it is no folder");

    FolderMoveFailures failures;
    moveEntries (source, target, failures);

    if (failures.count > 1)
        return juce::Result::fail (failures.first.getErrorMessage() + " (and " + juce::String (failures.count - 1) + " more)");

    return failures.first;
}

void OrnCheckedCopy::setOtherDiskRoomForTests (juce::int64 roomBytes)
{
    otherDiskRoom().store (roomBytes < 0 ? -1 : roomBytes);
}
