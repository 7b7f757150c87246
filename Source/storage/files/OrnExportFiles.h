#pragma once

#include <juce_core/juce_core.h>

/** What the export flows share: a private temporary folder to write into before the user has
    chosen the destination, default file names that are always legal and stay inside that
    folder, and the final step that puts the finished file in the user's place. */
class OrnExportFiles
{
public:
    /** A new folder "temp_<random hex>.<ending>" inside root; a non-existent File when it could
        not be created. */
    static juce::File createTemporaryFolder (const juce::File& root, const juce::String& ending);

    /** Removes a folder of createTemporaryFolder once nothing is left in it: a finished, failed
        or dropped export leaves no empty folder behind. A folder that still holds something
        (the file of a cancelled save, which the user may still want) stays. */
    static void removeTemporaryFolder (const juce::File& folder);

    /** A file name made from a program name (which may come from any imported file or device):
        no separators, no characters that file systems refuse, no leading or trailing dots or
        blanks and no leading "~", so that folder.getChildFile (result) always names a file
        directly inside folder. An empty result becomes fallback. */
    static juce::String legalFileName (const juce::String& name, const juce::String& fallback);

    /** "5 Mar 2025 9-07-03": day and hour without a leading zero, minutes and seconds with two
        digits, 24-hour clock, the month's short name through the localised strings. */
    static juce::String dateTimeForFileName (juce::Time time);

    /** Moves a finished file to the target the user chose, through the checked copy: a failure
        (a full disk) leaves an existing target as it was and the source in place, and says
        what failed and why. The source is deleted once the target holds it whole. */
    [[nodiscard]] static juce::Result moveOntoTarget (const juce::File& source, const juce::File& target);

private:
    OrnExportFiles() = delete;
};
