/*
 * Tells ordinary files from folders, pipes and devices by asking the file system, and reads a file
 * whole only once that test has passed, with the byte limit checked both before and after the
 * read.
 */
#include "OrnRegularFile.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

bool OrnRegularFile::isRegular (const juce::File& file)
{
    if (file == juce::File())
        return false;

   #if JUCE_WINDOWS
    // Pipes and devices live in their own namespaces there, out of reach of a folder's names.
    return file.existsAsFile();
   #else
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

bool OrnRegularFile::isSomethingElse (const juce::File& file)
{
    return file.existsAsFile() && ! isRegular (file);
}

OrnRegularFile::Read OrnRegularFile::readWhole (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxBytes)
{
    data.reset();

    if (! isRegular (file))
        return Read::unreadable;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return Read::unreadable;

    if (in.getTotalLength() > maxBytes)
        return Read::tooLarge;

    // One byte more than the limit is asked for, so a file that grew after the length test gives
    // itself away: with maxBytes 100, 101 bytes arrive and the block is dropped.
    in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);

    if ((juce::int64) data.getSize() > maxBytes)
    {
        data.reset();
        return Read::tooLarge;
    }

    if (in.getStatus().failed())
    {
        data.reset();
        return Read::unreadable;
    }

    return Read::read;
}
