/*
 * Drives a processor and its editor through changes to the program bank while the bank file cannot
 * be written, then compares alert, memory and disk with what was noted beforehand. ScreenRig
 * stands in for the player: its clicks and file choices pump the message loop, so the next step
 * finds the screen up to date. Order matters: a good save and the snapshots come first, then the
 * folder is blocked or the disk filled, then the change is made. The last test needs no editor and
 * follows a failed save into a second processor.
 */
#include <gtest/gtest.h>

#include "Gallery.h"
#include "OrnBankChange.h"
#include "OrnFileChooser.h"
#include "ProgramFile.h"
#include "RemoteProcessorRig.h"
#include "ImportSources.h"
#include "TinyDisk.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "editor/ORNAudioProcessorEditor.h"
#include "editor/OrnStartupNoticePresenter.h"
#include "editview/OrnMainLargeComponent.h"
#include "lists/OrnProgramListLayout.h"
#include "settings/OrnSettingsComponentBase.h"

#include <functional>

namespace
{
using Role = OrnProgramListLayout::Role;
using Bytes = std::vector<uint8_t>;

/** The file dialog, answered by the test. */
struct ScriptedChooser : OrnFileChooser
{
    // Returns at once with the dialog still unanswered; the completion waits in pending until
    // ScreenRig::choose() calls it.
    void browse (const Request&, Completion completion) override { pending = std::move (completion); }
    juce::File getStartFolder (const juce::String&) const override { return {}; }
    Completion pending;
};

// Walks the tree depth first, a parent before its children and siblings in child order, and
// appends to out without clearing it.
void collectAlerts (juce::Component& c, std::vector<bxjuce::BxAlertComponent*>& out)
{
    // An alert that was dismissed may still be in the tree while it closes; skipping it keeps a
    // test from answering or counting it again.
    if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (&c); alert != nullptr && ! alert->isClosing())
        out.push_back (alert);

    for (auto* child : c.getChildren())
        collectAlerts (*child, out);
}

// Returns the first match in tree order, or null if no open alert has the title. The alert still
// belongs to the component tree, so the pointer is good only while the alert lives.
bxjuce::BxAlertComponent* alertTitled (juce::Component& root, const juce::String& title)
{
    std::vector<bxjuce::BxAlertComponent*> alerts;
    collectAlerts (root, alerts);
    for (auto* a : alerts)
        if (a->getTitle() == title)
            return a;
    return nullptr;
}

/** Answers the newest open question below root with button k. */
bool answer (juce::Component& root, int k)
{
    std::vector<bxjuce::BxAlertComponent*> alerts;
    collectAlerts (root, alerts);
    if (alerts.empty())
        return false;
    alerts.back()->dismiss (k);
    // Runs what the answer queued before returning, so a question that follows from it can be
    // answered by the next call, as the tape import does.
    messageloop::deliverPending();
    return true;
}

// Copies the bytes out, so that a later change to the engine's bank leaves the snapshot as it was.
Bytes bankOf (ORNAudioProcessor& p)
{
    const auto* b = p.getEngine().getBankData();
    return { b, b + OrnEngine::bankSize };
}

// A file that is missing or unreadable gives an empty block, which differs from the snapshot of
// any bank file with content.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

/** An editor on screen over a processor whose remote is the simulated one, with the files the
    imports take, made from another instrument whose programs all differ. */
struct ScreenRig
{
    ScreenRig()
    {
        // Marked as seen before createEditor() runs, so the editor starts out with a processor
        // that already knows these ids.
        for (auto* id : { "first-run", "first-run_ls", "first-run_pt", "ftue", "ftue_ls", "ftue_pt" })
            rig.processor.addSeenTutorial (id);

        OrnEngine other;
        {
            // Held across the whole loop, because select, edit and store belong together for each
            // program; the inner scope releases it before ImportSources is given the engine.
            const OrnEngine::EditLock::ScopedLockType guard (other.getEditLock());
            for (int p = 0; p < OrnEngine::numPrograms; ++p)
            {
                other.selectProgram (p);
                // Takes the minimum unless the parameter already stands there, and the maximum in
                // that case, so the value changes either way. With a range of 0 to 1, a 0 becomes
                // 1 and a 1 becomes 0.
                other.setParameter (5, other.getParameterMin (5) == other.getParameter (5) ? other.getParameterMax (5) : other.getParameterMin (5));
                other.setProgramName (p, "OTHER");
                other.storeProgram (p);
            }
        }

        const auto out = rig.root.get().getChildFile ("out");
        const ImportSources sources (other, out, 3, { "Other.sf2", 5 });
        programFile = sources.programFile;
        bankFile = sources.bankFile;
        recording = sources.recording;

        editor.reset (dynamic_cast<ORNAudioProcessorEditor*> (rig.processor.createEditor()));
        editor->addToDesktop (0);
        editor->setVisible (true);
        // The queued messages are handled before the active layout is asked for. The screen
        // pointer taken next is not owned, and is null if the layout is of another type; the test
        // checks that before use.
        messageloop::deliverPending();
        screen = dynamic_cast<OrnMobileEditorBase*> (editor->getActiveLayoutComponent());
    }

    ~ScreenRig()
    {
        // The editor goes first and its leftover messages are delivered while the processor in rig
        // still exists.
        editor.reset();
        messageloop::deliverPending();
    }

    /** The program list in browse mode, its files chosen by the test. */
    OrnProgramListLayout* openList()
    {
        screen->showProgramList (true, false);
        auto* list = dynamic_cast<OrnProgramListLayout*> (screen->getProgramList());
        if (list != nullptr)
        {
            auto made = std::make_unique<ScriptedChooser>();
            // The list takes ownership of the chooser two lines on; this plain pointer is kept so
            // that choose() can reach it, and each openList() points it at the new one.
            chooser = made.get();
            list->setFileChooser (std::move (made));
            list->setExportFolders (rig.root.get().getChildFile ("tmp"), rig.root.get().getChildFile ("cwd"));
        }
        return list;
    }

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves this function only,
    // so the calling case goes on to its next step.
    void click (OrnProgramListLayout& list, Role role)
    {
        auto* button = dynamic_cast<juce::Button*> (list.findRole (role));
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        // triggerClick() posts the click instead of running it, so the handler has run only after
        // this.
        messageloop::deliverPending();
    }

    void choose (const juce::File& file)
    {
        ASSERT_NE (chooser, nullptr);
        ASSERT_TRUE (chooser->pending != nullptr) << "no chooser is open";
        // Taken out and cleared before the call, so that a completion that opens another chooser
        // can store its own in pending without having it wiped afterwards.
        auto completion = std::move (chooser->pending);
        chooser->pending = nullptr;
        completion (file);
        messageloop::deliverPending();
    }

    /** A folder in whose place a file stands: nothing can be written below it, even by root. */
    void blockDataFolder()
    {
        // The folder in use is noted before the switch, because the bank file that must stay
        // unchanged lies there and the test reads it again at the end.
        dataFolder = rig.processor.getUserBank().getUserBankFile().getParentDirectory();
        const auto blocker = rig.root.get().getChildFile ("blocker");
        ASSERT_TRUE (blocker.replaceWithText ("a file"));
        rig.processor.getUserBank().setDataFolder (blocker.getChildFile ("data"));
    }

    // Declared before the editor, so it is destroyed after it: members go in reverse order.
    RemoteProcessorRig rig;
    std::unique_ptr<ORNAudioProcessorEditor> editor;
    OrnMobileEditorBase* screen = nullptr;
    ScriptedChooser* chooser = nullptr;
    juce::File programFile, bankFile, recording, dataFolder;
};

juce::StringArray namesOf (ORNAudioProcessor& p)
{
    juce::StringArray names;
    for (int i = 0; i < OrnEngine::numPrograms; ++i)
        names.add (p.getEngine().getProgramName (i));
    return names;
}
} // namespace

// Each way the player changes the bank, through a data folder that cannot be written and a full
// disk: the
// failure is said in an alert in the editor, naming what failed and why. A change the player
// made on this screen is put back, so that the list and the programs show what is on disk;
// a change that reached the bank from elsewhere (a rename of another slot by the host, a
// program received from the remote) stays in memory and the alert says that it is not saved
// and when the next try comes.
TEST (BankSaveFailure, EverySavePathSaysItsFailureAndShowsNothingAsSaved)
{
    struct Case
    {
        const char* what;
        // Selects the expected outcome: true wants the bank, names and SoundFont choices as
        // before, false wants the bank to differ from the snapshot.
        bool putBack;
        std::function<void (ScreenRig&)> act;
        std::function<void (ScreenRig&)> prepare = {};   ///< before the state that must stay is taken
    };

    const Case cases[] = {
        { "MOVE", true, [] (ScreenRig& r)
          {
              // Uses the list that prepare opened, since opening it again here could lose the row
              // selected there.
              auto* list = dynamic_cast<OrnProgramListLayout*> (r.screen->getProgramList());
              ASSERT_NE (list, nullptr);
              r.click (*list, Role::moveDown);
          },
          [] (ScreenRig& r)
          {
              // Choosing the row plays its program: that is not the move.
              auto* list = r.openList();
              ASSERT_NE (list, nullptr);
              list->getListBox()->selectRow (3);
              messageloop::deliverPending();
          } },
        { "IMPORT SINGLE", true, [] (ScreenRig& r)
          {
              auto* list = r.openList();
              ASSERT_NE (list, nullptr);
              r.click (*list, Role::importSingle);
              r.choose (r.programFile);
              ASSERT_TRUE (answer (*list, 1));
          } },
        { "IMPORT ALL", true, [] (ScreenRig& r)
          {
              auto* list = r.openList();
              ASSERT_NE (list, nullptr);
              r.click (*list, Role::importAll);
              r.choose (r.bankFile);
              ASSERT_TRUE (answer (*list, 1));
          } },
        { "TAPE IMPORT", true, [] (ScreenRig& r)
          {
              auto* list = r.openList();
              ASSERT_NE (list, nullptr);
              r.click (*list, Role::tapeImport);
              r.choose (r.recording);
              ASSERT_TRUE (answer (*list, 1));   // programs 0-63
              ASSERT_TRUE (answer (*list, 1));   // the confirmation
          } },
        { "RESET ALL PROGRAMS", true, [] (ScreenRig& r)
          {
              r.screen->showSettings (true);
              auto* shell = dynamic_cast<OrnSettingsComponentBase*> (r.screen->getSettingsComponent());
              ASSERT_NE (shell, nullptr);
              auto* button = shell->get<juce::Button> (OrnSettingsComponentBase::Slot::resetProgramsButton);
              ASSERT_NE (button, nullptr);
              button->triggerClick();
              messageloop::deliverPending();
              // Searched from the editor, not from a list, because the reset starts in the
              // settings; the two answers are for two questions in a row.
              ASSERT_TRUE (answer (*r.editor, 1));
              ASSERT_TRUE (answer (*r.editor, 1));
          } },
        { "rename of another slot", false, [] (ScreenRig& r)
          {
              r.rig.processor.changeProgramName (40, "RENAMED");
          } },
        { "RECEIVE", false, [] (ScreenRig& r)
          {
              r.rig.remote.currentProgram = 0;
              FakeRemote::StoredProgram program { "RECEIVED", {} };
              // Fills the remote's program with each parameter's minimum, one value per parameter,
              // so it is complete when it is received into program 0.
              for (int i = 0; i < OrnEngine::numParameters; ++i)
                  program.values.push_back (r.rig.processor.getEngine().getParameterMin (i));
              r.rig.remote.setProgram (0, program);
              ASSERT_TRUE (r.rig.connect());
              // The condition is never true, so this simply runs the message loop for the full 200
              // ms after connecting.
              messageloop::runUntil ([] { return false; }, 200);

              juce::TextButton* receive = nullptr;
              for (auto* c : r.screen->getChildren())
                  if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == "RECEIVE")
                      receive = b;
              ASSERT_NE (receive, nullptr);
              receive->triggerClick();
              // The transfer goes through the message loop, so the case waits for the name to show
              // up in the engine, for 5000 ms at most, before the alert is looked for.
              ASSERT_TRUE (messageloop::runUntil ([&r] { return r.rig.processor.getEngine().getRawProgramName (0) == "RECEIVED"; }, 5000));
          } },
    };

    // The blocked folder comes first: seven cases, each run both ways, make 14 runs, and each has
    // its own ScreenRig so that no change carries over.
    for (const bool fullDisk : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (fullDisk ? ", full disk" : ", data folder is a file"));
            ScreenRig r;
            ASSERT_NE (r.screen, nullptr);
            std::unique_ptr<TinyDisk> small;

            if (fullDisk)
            {
                small = std::make_unique<TinyDisk> (r.rig.root.get().getChildFile ("disk"), 160);
                // Skipping leaves the whole test, not just this case, but by then the
                // blocked-folder half has already run.
                if (! small->isMounted())
                    GTEST_SKIP() << small->whyNot();
                // Set before the save below, so that the good bank file lies on the small disk
                // when it is filled.
                r.rig.processor.getUserBank().setDataFolder (small->get());
            }

            // This save has to work: it creates the file that the failed one must leave untouched.
            ASSERT_TRUE (r.rig.processor.getUserBank().save());
            const auto fileBefore = bytesOf (r.rig.processor.getUserBank().getUserBankFile());
            const auto bankBefore = bankOf (r.rig.processor);
            const auto namesBefore = namesOf (r.rig.processor);
            auto* library = r.rig.processor.getSoundFontLibrary();
            ASSERT_NE (library, nullptr);
            // Two different entries next to each other give the choices something that a move or
            // an import could shift or drop.
            library->setAssignment (3, "Mine.sf2", 2);
            library->setAssignment (4, "Yours.sf2", 1);

            if (c.prepare)
                c.prepare (r);

            // Taken after prepare, because selecting a row plays its program and this text
            // includes the edit's choice as well.
            const auto choicesBefore = library->assignmentsWithEditToJson();

            if (fullDisk)
            {
                // Here the bank's folder stays the same, so the file to read at the end is the one
                // on the small disk.
                r.dataFolder = small->get();
                ASSERT_TRUE (small->fill());
            }
            else
            {
                r.blockDataFolder();
            }

            c.act (r);

            auto* said = (bxjuce::BxAlertComponent*) nullptr;
            // The condition also stores the alert it finds, so the wait ends as soon as one
            // appears. The limit is counted in notice checks because a failure may reach the
            // editor through a notice rather than straight from the click.
            messageloop::runUntil ([&] { return (said = alertTitled (*r.editor, OrnBankChange::notSavedTitle)) != nullptr; },
                                   4 * OrnStartupNoticePresenter::checkIntervalMs + 2000);
            ASSERT_NE (said, nullptr) << "the failure is said";
            EXPECT_TRUE (said->getMessage().contains ("could not be saved in the user bank \"UserPresets.ork8kbank\": ")) << said->getMessage();
            EXPECT_TRUE (said->getMessage().contains (fullDisk ? "the disk is full" : "does not exist or is no folder")) << said->getMessage();

            if (c.putBack)
            {
                EXPECT_TRUE (said->getMessage().endsWith (OrnBankChange::putBackMessage)) << said->getMessage();
                EXPECT_EQ (bankOf (r.rig.processor), bankBefore) << "nothing shows the change";
                EXPECT_EQ (namesOf (r.rig.processor), namesBefore);
                // Lets queued messages run first, so the choices are compared once they have
                // settled.
                messageloop::deliverPending();
                EXPECT_EQ (library->assignmentsWithEditToJson(), choicesBefore) << "the SoundFont choices, the edit's included";
            }
            else
            {
                EXPECT_TRUE (said->getMessage().endsWith (ORNAudioProcessor::keptInMemoryMessage)) << said->getMessage();
                // Shows only that the bank differs from the snapshot, not which change is in it.
                EXPECT_NE (bankOf (r.rig.processor), bankBefore) << "the change stays in the programs played now";
            }

            // Read through the noted folder, since in the blocked case the user bank now points at
            // a path below a plain file.
            EXPECT_EQ (bytesOf (r.dataFolder.getChildFile ("UserPresets.ork8kbank")), fileBefore) << "the file on disk is as it was";

            // One picture for each outcome, from the blocked-folder half only:
            // save-failed-put-back and save-failed-kept.
            if (! fullDisk && (juce::String (c.what) == "IMPORT SINGLE" || juce::String (c.what) == "rename of another slot"))
                gallery::save (*r.editor, "flows", juce::String ("save-failed-") + (c.putBack ? "put-back" : "kept"));

            // Said once: the saves that follow (the one the engine's notices queued, a later
            // change) fail quietly until one works again.
            said->dismiss (1);
            messageloop::deliverPending();
            r.rig.processor.changeProgramName (41, "AGAIN");
            // The folder is still blocked or the disk full, so this change fails too; three check
            // intervals give a second alert time to appear. The dismissed one is not counted if it
            // is still closing.
            messageloop::runUntil ([] { return false; }, 3 * OrnStartupNoticePresenter::checkIntervalMs);
            EXPECT_EQ (alertTitled (*r.editor, OrnBankChange::notSavedTitle), nullptr) << "said once";
        }
    }
}

// A change that the deferred save could not write reaches the disk when the instance goes, once
// the folder takes files again.
TEST (BankSaveFailure, ADeferredSaveThatFailedIsTriedAgainAtQuit)
{
    TemporaryRoot root;
    const auto dataFolder = root.get().getChildFile ("elsewhere");
    ASSERT_TRUE (dataFolder.createDirectory());
    const auto blocker = root.get().getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file"));

    {
        // The inner scope stands for the instance's life; its closing brace is the quit.
        ORNAudioProcessor processor;
        processor.getUserBank().setDataFolder (blocker.getChildFile ("data"));
        processor.changeProgramName (40, "RENAMED");
        // Gives the deferred save time to run and fail while the folder is still blocked; the
        // notice checked next proves that it did.
        messageloop::runUntil ([] { return false; }, 100);
        ASSERT_TRUE (processor.takeStartupNotice().has_value()) << "the failure waits for an editor";
        // Nothing after this line asks for a save, so the rename can reach the new folder only
        // through what the processor does as it is destroyed.
        processor.getUserBank().setDataFolder (dataFolder);
    }

    // A second processor shares no memory with the first, so the name it shows for program 40 must
    // have come from the file. Trailing blanks are trimmed before the comparison.
    ORNAudioProcessor restarted;
    restarted.getUserBank().setDataFolder (dataFolder);
    restarted.getUserBank().load (true);
    EXPECT_EQ (restarted.getEngine().getProgramName (40).trimEnd(), "RENAMED");
}
