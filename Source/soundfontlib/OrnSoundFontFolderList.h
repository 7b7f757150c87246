#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

/** The files of one folder that match a filter, hidden ones included, listed on a background
    thread. A finished scan is announced with a change message, which arrives on the message
    thread. Folders are never listed, and subfolders are not entered. */
class OrnSoundFontFolderList : public juce::ChangeBroadcaster,
                               private juce::TimeSliceClient
{
public:
    OrnSoundFontFolderList (const juce::FileFilter& filter, juce::TimeSliceThread& thread);
    ~OrnSoundFontFolderList() override;

    /** Lists another folder; the same folder is only scanned again by refresh. */
    void setDirectory (const juce::File& folder);
    juce::File getDirectory() const;

    /** Scans the folder again. */
    void refresh();

    /** True from a request until its scan has finished. */
    bool isStillLoading() const noexcept { return loading.load(); }

    int getNumFiles() const;
    /** The entry's file, or an empty path when the index is out of range. */
    juce::File getFile (int index) const;

private:
    int useTimeSlice() override;

    const juce::FileFilter& filter;
    juce::TimeSliceThread& thread;

    mutable juce::CriticalSection lock;
    juce::File directory;
    juce::Array<juce::File> files;
    std::atomic<bool> loading { false };
    std::atomic<bool> scanRequested { false };

    JUCE_DECLARE_NON_COPYABLE (OrnSoundFontFolderList)
};
