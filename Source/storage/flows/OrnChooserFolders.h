#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** Where the file choosers start: for each kind of file the folder that the last choice of that
    kind was in, else the user's documents folder (the home folder where there is none). A kind
    of file is known by the first pattern of its choosers ("*.ork8kprog"), so that a kind's open
    and save dialogs share their folder. The folders are kept for the life of the process.

    Message thread only. */
class OrnChooserFolders
{
public:
    /** documents: the folder where a kind starts before its first choice. */
    explicit OrnChooserFolders (juce::File documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    /** The folders that every chooser of the process shares. */
    static OrnChooserFolders& forProcess();

    /** The folder of the last choice of this kind while it still exists, else the documents
        folder while that exists, else the home folder. */
    juce::File getStartFolder (const juce::String& patterns) const;

    /** Keeps the folder of a chosen file for its kind; a cancelled choice (no file) keeps the
        folder there was. */
    void remember (const juce::String& patterns, const juce::File& chosen);

private:
    static juce::String kindOf (const juce::String& patterns);

    juce::File documents;
    std::map<juce::String, juce::File> lastFolders;

    JUCE_DECLARE_NON_COPYABLE (OrnChooserFolders)
};
