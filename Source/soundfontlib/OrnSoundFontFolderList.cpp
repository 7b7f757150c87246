/*
 * Lists one folder on a background thread. refresh raises a request flag; useTimeSlice takes it,
 * scans into a local array without the lock, swaps the result in under the lock and sends a change
 * message. The lock guards the folder and the files, while the two flags are atomic.
 */
#include "OrnSoundFontFolderList.h"

namespace
{
constexpr int idlePollMs = 100;
}

OrnSoundFontFolderList::OrnSoundFontFolderList (const juce::FileFilter& f, juce::TimeSliceThread& t)
    : filter (f), thread (t)
{
    // Registered for good: a client that removed itself could miss a request made meanwhile.
    thread.addTimeSliceClient (this);
}

OrnSoundFontFolderList::~OrnSoundFontFolderList()
{
    thread.removeTimeSliceClient (this);
}

void OrnSoundFontFolderList::setDirectory (const juce::File& folder)
{
    {
        const juce::ScopedLock sl (lock);

        if (folder == directory)
            return;

        directory = folder;
        files.clear();
    }

    refresh();
}

juce::File OrnSoundFontFolderList::getDirectory() const
{
    const juce::ScopedLock sl (lock);
    return directory;
}

void OrnSoundFontFolderList::refresh()
{
    // Set before the request: the other way round, a scan could end in between and loading would
    // stay true.
    loading = true;
    scanRequested = true;
    thread.moveToFrontOfQueue (this);
}

int OrnSoundFontFolderList::getNumFiles() const
{
    const juce::ScopedLock sl (lock);
    return files.size();
}

juce::File OrnSoundFontFolderList::getFile (int index) const
{
    const juce::ScopedLock sl (lock);
    return files[index];
}

int OrnSoundFontFolderList::useTimeSlice()
{
    // Taken before the scan, so a request made during it stays raised and makes the return below
    // ask for an immediate rescan.
    if (! scanRequested.exchange (false))
        return idlePollMs;

    const auto folder = getDirectory();
    juce::Array<juce::File> found;

    if (folder != juce::File() && folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            if (filter.isFileSuitable (entry.getFile()))
                found.add (entry.getFile());

    {
        const juce::ScopedLock sl (lock);

        // A folder changed meanwhile is scanned again by the request that changed it.
        if (folder == directory)
            files.swapWith (found);
    }

    if (! scanRequested.load())
        loading = false;

    sendChangeMessage();
    return scanRequested.load() ? 0 : idlePollMs;
}
