#include <gtest/gtest.h>

#include "FlowTestRig.h"
#include "OrnBankChange.h"
#include "OrnBankFile.h"
#include "OrnProgramFileFlows.h"
#include "OrnTapeFlows.h"
#include "OrnUserBank.h"
#include "ImportSources.h"
#include "TinyDisk.h"

namespace
{
    enum class Import { single, all, tape };

    const char* nameOf (Import i) { return i == Import::single ? "IMPORT SINGLE" : i == Import::all ? "IMPORT ALL" : "TAPE IMPORT"; }

    /** A rig with both kinds of flows, a file for each import, and the SoundFont choices kept
        where the flows' undo can take them back. */
    struct ImportRig
    {
        ImportRig()
        {
            rig.context.assignmentsToJson = [this]
            {
                stash.push_back (rig.assignments);
                return juce::String ((int) stash.size() - 1);
            };
            rig.context.restoreAssignments = [this] (const juce::String& text) { rig.assignments = stash[(size_t) text.getIntValue()]; };
            files = std::make_unique<OrnProgramFileFlows> (rig.context);
            tape = std::make_unique<OrnTapeFlows> (rig.context);

            // Another instrument's programs, every one changed, as all three kinds of file.
            OrnEngine other;
            {
                const OrnEngine::EditLock::ScopedLockType guard (other.getEditLock());
                for (int p = 0; p < OrnEngine::numPrograms; ++p)
                {
                    other.selectProgram (p);
                    other.setParameter (p % 60, other.getParameterMin (p % 60) == other.getParameter (p % 60)
                                                    ? other.getParameterMax (p % 60) : other.getParameterMin (p % 60));
                    other.setProgramName (p, "OTHER");
                    other.storeProgram (p);
                }
                other.selectProgram (0);
            }

            const auto out = rig.scratch.getChildFile ("out");
            const ImportSources sources (other, out, 12, { "Other.sf2", 7 });
            programFile = sources.programFile;
            bankFile = sources.bankFile;
            recording = sources.recording;

            // The player's own state: program 12 with an edit not stored, and a SoundFont choice.
            rig.edit ([] (OrnEngine& e)
            {
                e.selectProgram (12);
                e.setParameter (3, e.getParameterMax (3) == e.getParameter (3) ? e.getParameterMin (3) : e.getParameterMax (3));
            });
            rig.assignments[12] = { "Mine.sf2", 2 };
        }

        /** Starts an import, picks its file and answers its questions up to the last, which
            stays open. */
        void press (Import kind)
        {
            if (kind == Import::single)
                files->importProgram();
            else if (kind == Import::all)
                files->importBank();
            else
                tape->importTape();
        }

        void startUpTo (Import kind)
        {
            press (kind);
            ASSERT_TRUE (rig.chooser.isOpen());
            rig.chooser.choose (kind == Import::single ? programFile : kind == Import::all ? bankFile : recording);

            if (kind == Import::tape)
                rig.alerts.answer (1);   // programs 0-63, then the confirmation

            ASSERT_EQ (rig.alerts.questions.size(), 1u);
        }

        FlowRig rig;
        std::vector<std::map<int, ProgramFile::Assignment>> stash;
        std::unique_ptr<OrnProgramFileFlows> files;
        std::unique_ptr<OrnTapeFlows> tape;
        juce::File programFile, bankFile, recording;
    };

    struct Snapshot
    {
        explicit Snapshot (const FlowRig& rig)
            : bank (rig.bank()),
              edit (rig.engine.getEditBuffer().bytes, rig.engine.getEditBuffer().bytes + ProgramRecord::size),
              current (rig.engine.getCurrentProgramIndex()),
              assignments (rig.assignments)
        {
        }

        bool operator== (const Snapshot& o) const
        {
            return bank == o.bank && edit == o.edit && current == o.current && assignments == o.assignments;
        }

        std::vector<uint8_t> bank, edit;
        int current;
        std::map<int, ProgramFile::Assignment> assignments;
    };

    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }
}

// Every import that ends in the user bank, through a data folder that cannot be written (a file
// stands in its place, which stops root as well) and through a full disk: the alert names what
// failed and why, and nothing in memory shows the import, so that what the player sees is what
// the next start loads. The file on disk stays as it was.
TEST (ImportSaveFailure, AnImportTheBankFileCannotTakeIsSaidAndPutBack)
{
    struct Disk { const char* what; const char* reason; };
    const Disk disks[] = {
        { "data folder is a file", "does not exist or is no folder" },
        { "full disk", "the disk is full" },
    };

    for (const auto& disk : disks)
    {
        for (const auto kind : { Import::single, Import::all, Import::tape })
        {
            SCOPED_TRACE (juce::String (disk.what) + ", " + nameOf (kind));
            ImportRig r;
            std::unique_ptr<TinyDisk> small;

            if (juce::String (disk.what) == "full disk")
            {
                small = std::make_unique<TinyDisk> (r.rig.scratch.getChildFile ("disk"), 96);
                if (! small->isMounted())
                    GTEST_SKIP() << small->whyNot();

                r.rig.userBank.setDataFolder (small->get());
                ASSERT_TRUE (r.rig.userBank.save()) << "the bank as the player had it";
                ASSERT_TRUE (small->fill());
            }
            else
            {
                const auto blocker = r.rig.scratch.getChildFile ("blocker");
                ASSERT_TRUE (blocker.replaceWithText ("a file"));
                r.rig.userBank.setDataFolder (blocker.getChildFile ("data"));
            }

            const auto fileBefore = bytesOf (r.rig.userBank.getUserBankFile());
            const Snapshot before (r.rig);

            r.startUpTo (kind);
            r.rig.alerts.answer (1);

            ASSERT_EQ (r.rig.alerts.errors.size(), 1u);
            EXPECT_EQ (r.rig.alerts.errors[0].first, OrnBankChange::notSavedTitle);
            const auto& message = r.rig.alerts.errors[0].second;
            const juce::String what = kind == Import::single ? OrnProgramFileFlows::importedProgramWhat
                                    : kind == Import::all    ? OrnProgramFileFlows::importedBankWhat
                                                             : OrnTapeFlows::importedWhat;
            EXPECT_TRUE (message.startsWith (what + " could not be saved in the user bank \"UserPresets.ork8kbank\": ")) << message;
            EXPECT_TRUE (message.contains (disk.reason)) << message;
            EXPECT_TRUE (message.endsWith (OrnBankChange::putBackMessage)) << message;

            EXPECT_TRUE (Snapshot (r.rig) == before) << "the bank, the edits, the current program and the SoundFont choices are as they were";
            EXPECT_EQ (r.rig.stateSaves, 0) << "no state that would bring the import's choices back";
            EXPECT_GE (r.rig.refreshes, 1) << "the list shows the bank again";
            EXPECT_EQ (bytesOf (r.rig.userBank.getUserBankFile()), fileBefore);

            // Once the disk takes files again, the same import goes through.
            if (small != nullptr)
                ASSERT_TRUE (small->get().getChildFile ("filler").deleteFile());
            else
                r.rig.userBank.setDataFolder (r.rig.scratch.getChildFile ("data"));

            r.rig.alerts.errors.clear();
            r.startUpTo (kind);
            r.rig.alerts.answer (1);
            EXPECT_TRUE (r.rig.alerts.errors.empty());
            EXPECT_FALSE (Snapshot (r.rig) == before);
            EXPECT_EQ (r.rig.engine.getProgramName (12).trimEnd(), "OTHER");
            EXPECT_EQ (r.rig.stateSaves, 1);
        }
    }
}

// While a tutorial plays its own program the bank is protected: an import is refused at its
// button, and again when the protection began while its question was open, with the alert that
// WRITE and MOVE show. Nothing changes, the SoundFont choice of the slot included.
TEST (ImportSaveFailure, ImportsAreRefusedWhileTheTutorialProtectsTheBank)
{
    for (const bool whileAsking : { false, true })
    {
        for (const auto kind : { Import::single, Import::all, Import::tape })
        {
            SCOPED_TRACE (juce::String (nameOf (kind)) + (whileAsking ? ", protected while asking" : ", protected at the button"));
            ImportRig r;
            const Snapshot before (r.rig);

            if (whileAsking)
            {
                r.startUpTo (kind);
                r.rig.engine.setWriteProtected (true);
                r.rig.alerts.answer (1);
            }
            else
            {
                r.rig.engine.setWriteProtected (true);
                r.press (kind);
                EXPECT_FALSE (r.rig.chooser.isOpen());
                EXPECT_TRUE (r.rig.chooser.requests.empty()) << "no chooser opens";
            }

            ASSERT_EQ (r.rig.alerts.errors.size(), 1u);
            EXPECT_EQ (r.rig.alerts.errors[0], std::make_pair (juce::String (OrnFlowAlerts::protectedTitle),
                                                               juce::String (OrnFlowAlerts::protectedMessage)));
            EXPECT_TRUE (Snapshot (r.rig) == before);
            EXPECT_FALSE (r.rig.userBank.getUserBankFile().exists());
            EXPECT_EQ (r.rig.stateSaves, 0);
        }
    }
}
