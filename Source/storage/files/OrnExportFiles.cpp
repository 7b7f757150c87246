#include "OrnExportFiles.h"

#include "OrnCheckedCopy.h"

juce::File OrnExportFiles::createTemporaryFolder (const juce::File& root, const juce::String& ending)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto name = "temp_" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + "." + ending;
        const auto folder = root.getChildFile (name);

        if (folder.exists())
            continue;

        return folder.createDirectory().wasOk() && folder.isDirectory() ? folder : juce::File();
    }

    return {};
}

void OrnExportFiles::removeTemporaryFolder (const juce::File& folder)
{
    // Only a folder that createTemporaryFolder made, and only when it is empty (hidden
    // entries count).
    if (folder.isDirectory() && folder.getFileName().startsWith ("temp_")
        && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        folder.deleteFile();
}

juce::String OrnExportFiles::legalFileName (const juce::String& name, const juce::String& fallback)
{
    juce::String text;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        text += (c < 32 || c == 127) ? juce::juce_wchar (' ') : c;
    }

    // createLegalFileName drops the separators and the characters that Windows refuses. A
    // leading "~" would make getChildFile read the name as a path below a home folder.
    text = juce::File::createLegalFileName (text).trimCharactersAtStart (". ~").trimCharactersAtEnd (". ");
    return text.isEmpty() ? fallback : text;
}

juce::String OrnExportFiles::dateTimeForFileName (juce::Time time)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    return juce::String (time.getDayOfMonth()) + " " + TRANS (months[juce::jlimit (0, 11, time.getMonth())]) + " "
           + juce::String (time.getYear()) + " " + juce::String (time.getHours()) + "-"
           + juce::String (time.getMinutes()).paddedLeft ('0', 2) + "-"
           + juce::String (time.getSeconds()).paddedLeft ('0', 2);
}

juce::Result OrnExportFiles::moveOntoTarget (const juce::File& source, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory())
        return juce::Result::fail ("the file could not be saved: a folder stands at " + target.getFullPathName());

    // The player chose a place in a folder; one that is gone is not made afresh.
    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("the file could not be saved: there is no folder " + target.getParentDirectory().getFullPathName());

    return OrnCheckedCopy::moveFile (source, target);
}
