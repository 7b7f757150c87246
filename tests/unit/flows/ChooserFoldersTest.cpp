#include <gtest/gtest.h>

#include "OrnChooserFolders.h"

namespace
{
/** A scratch folder of its own, removed afterwards. */
struct Scratch
{
    Scratch() { folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }

    juce::File make (const char* path) const
    {
        const auto f = folder.getChildFile (path);
        f.createDirectory();
        return f;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("choosers-" + juce::Uuid().toString());
};
} // namespace

TEST (ChooserFolders, EachKindStartsInTheFolderOfItsLastChoiceWhileThatExistsElseInTheDocuments)
{
    Scratch scratch;
    const auto documents = scratch.make ("Documents");
    const auto programs = scratch.make ("programs"), tapes = scratch.make ("tapes"), gone = scratch.make ("gone");
    OrnChooserFolders folders (documents);

    // Each step: the choice made (none: nothing chosen), then where each kind starts.
    struct Step { const char* patterns; juce::File chosen; juce::File program, bank, tapeOpen, tapeSave; };
    const Step steps[] = {
        { nullptr, {}, documents, documents, documents, documents },
        { "*.ork8kprog", programs.getChildFile ("FLUTE.ork8kprog"), programs, documents, documents, documents },
        // A cancelled dialog keeps the folder there was.
        { "*.ork8kprog", {}, programs, documents, documents, documents },
        // A kind's open and save dialogs share a folder: the tape's import lists more patterns
        // than its export.
        { "*.wav;*.mp3;*.m4a;*.aac;*.aif;*.aiff", tapes.getChildFile ("take.wav"), programs, documents, tapes, tapes },
        { "*.ork8kbank", gone.getChildFile ("backup.ork8kbank"), programs, gone, tapes, tapes },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.chosen.getFullPathName().toStdString());
        if (step.patterns != nullptr)
            folders.remember (step.patterns, step.chosen);

        EXPECT_EQ (folders.getStartFolder ("*.ork8kprog"), step.program);
        EXPECT_EQ (folders.getStartFolder ("*.ork8kbank"), step.bank);
        EXPECT_EQ (folders.getStartFolder ("*.wav;*.mp3;*.m4a;*.aac;*.aif;*.aiff"), step.tapeOpen);
        EXPECT_EQ (folders.getStartFolder ("*.wav"), step.tapeSave);
    }

    // A folder that has gone since falls back to the documents, and without those to the home
    // folder; the folder counts again once it is back.
    ASSERT_TRUE (gone.deleteRecursively());
    EXPECT_EQ (folders.getStartFolder ("*.ork8kbank"), documents);
    ASSERT_TRUE (documents.deleteRecursively());
    EXPECT_EQ (folders.getStartFolder ("*.ork8kbank"), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    ASSERT_TRUE (gone.createDirectory());
    EXPECT_EQ (folders.getStartFolder ("*.ork8kbank"), gone);
    EXPECT_EQ (folders.getStartFolder ("*.ork8kprog"), programs);
}
