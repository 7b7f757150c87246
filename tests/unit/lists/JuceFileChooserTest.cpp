#include <gtest/gtest.h>

#include "FrameworkFileDialog.h"
#include "MessageLoop.h"
#include "OrnJuceFileChooser.h"

namespace
{
/** A chooser with folders of its own, on a scratch tree, and what its dialogs answered. */
struct ChooserRig
{
    ChooserRig()
    {
        scratch.createDirectory();
        documents.createDirectory();
    }

    ~ChooserRig()
    {
        if (auto* dialog = findFrameworkFileDialog())
            dialog->exitModalState (0);
        messageloop::deliverPending();
        scratch.deleteRecursively();
    }

    /** Opens a dialog and gives the folder that it shows. */
    juce::File open (const juce::String& patterns, bool forSaving = false)
    {
        chooser.browse ({ "Choose", {}, patterns, forSaving }, [this] (const juce::File& f) { answers.push_back (f); });
        messageloop::runUntil ([] { return findFrameworkFileDialog() != nullptr; }, 5000);
        return frameworkFileDialogFolder();
    }

    void pick (const juce::File& file)
    {
        const auto before = answers.size();
        ASSERT_TRUE (pickInFrameworkFileDialog (file));
        ASSERT_TRUE (messageloop::runUntil ([&] { return answers.size() > before; }, 5000));
    }

    void cancel()
    {
        const auto before = answers.size();
        ASSERT_NE (findFrameworkFileDialog(), nullptr);
        findFrameworkFileDialog()->exitModalState (0);
        ASSERT_TRUE (messageloop::runUntil ([&] { return answers.size() > before; }, 5000));
    }

    juce::File scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dialogs-" + juce::Uuid().toString());
    juce::File documents = scratch.getChildFile ("Documents");
    OrnChooserFolders folders { documents };
    OrnJuceFileChooser chooser { {}, folders };
    std::vector<juce::File> answers;
};
} // namespace

TEST (JuceFileChooser, TheSystemsDialogOpensInTheFolderLastUsedForItsKindElseInTheDocuments)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "zenity or kdialog is installed: the system's dialog, which a test cannot drive, would open";

    ChooserRig rig;
    const auto picks = rig.scratch.getChildFile ("picks");
    ASSERT_TRUE (picks.createDirectory());
    const auto program = picks.getChildFile ("FLUTE.ork8kprog");
    ASSERT_TRUE (program.replaceWithText ("a program"));

    // Not the process's working folder, wherever the program was started from.
    EXPECT_EQ (rig.open ("*.ork8kprog"), rig.documents);
    rig.pick (program);
    EXPECT_EQ (rig.answers.back(), program);

    // The kind's next dialogs, open and save, start where that file was; another kind does not.
    EXPECT_EQ (rig.open ("*.ork8kprog", true), picks);
    rig.cancel();
    EXPECT_EQ (rig.answers.back(), juce::File());
    EXPECT_EQ (rig.open ("*.ork8kbank"), rig.documents);
    rig.cancel();
    EXPECT_EQ (rig.open ("*.ork8kprog"), picks) << "a cancelled dialog forgets nothing";
    rig.cancel();

    // The folder gone, the kind starts in the documents again.
    ASSERT_TRUE (picks.deleteRecursively());
    EXPECT_EQ (rig.open ("*.ork8kprog"), rig.documents);
    rig.cancel();

    // A request that names its file still starts there.
    const auto named = rig.scratch.getChildFile ("named");
    ASSERT_TRUE (named.createDirectory());
    rig.chooser.browse ({ "Choose", named.getChildFile ("FLUTE.ork8kprog"), "*.ork8kprog", true }, [] (const juce::File&) {});
    ASSERT_TRUE (messageloop::runUntil ([] { return findFrameworkFileDialog() != nullptr; }, 5000));
    EXPECT_EQ (frameworkFileDialogFolder(), named);
}
