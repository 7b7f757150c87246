#include "OrnChooserFolders.h"

OrnChooserFolders::OrnChooserFolders (juce::File documentsFolder)
    : documents (std::move (documentsFolder))
{
}

OrnChooserFolders& OrnChooserFolders::forProcess()
{
    static OrnChooserFolders folders;
    return folders;
}

juce::String OrnChooserFolders::kindOf (const juce::String& patterns)
{
    return patterns.upToFirstOccurrenceOf (";", false, false).trim().toLowerCase();
}

juce::File OrnChooserFolders::getStartFolder (const juce::String& patterns) const
{
    // A folder that has gone since (a removed stick, a renamed folder) would leave the dialog
    // to pick a place of its own, the process's working folder.
    if (const auto last = lastFolders.find (kindOf (patterns)); last != lastFolders.end() && last->second.isDirectory())
        return last->second;

    return documents.isDirectory() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void OrnChooserFolders::remember (const juce::String& patterns, const juce::File& chosen)
{
    if (chosen != juce::File())
        lastFolders[kindOf (patterns)] = chosen.getParentDirectory();
}
