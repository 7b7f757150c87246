/*
 * Drives the program and bank import and export flows from the button press to the files on disk,
 * with the rig's fakes in the user's place. An export first writes a temporary file, then asks for
 * a place and moves the file there. An import asks for a file, checks and migrates its content,
 * and for a bank asks once more before it overwrites. Expected files are built in memory with the
 * same writers, so the comparisons are byte for byte. Most tests also look at what must stay
 * unchanged: the bank, the edit buffer, the assignments and the saved state.
 */
#include <gtest/gtest.h>

#include "FlowTestRig.h"
#include "OrnBankFile.h"
#include "OrnProgramMigration.h"
#include "OrnExportFiles.h"
#include "OrnProgramFileFlows.h"

namespace
{
    using Flows = OrnProgramFileFlows;

    // The reference content for an exported program. A failed write is reported here, but the test
    // goes on with whatever was written.
    juce::MemoryBlock programFileBytes (const ProgramRecord& record, const ProgramFile::Assignment& assignment)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (ProgramFile::writeProgram (out, record, assignment));
        return out.getMemoryBlock();
    }

    // A file that cannot be read gives an empty block, so comparing it with real content fails
    // instead of crashing.
    juce::MemoryBlock fileBytes (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }

    // Returns the file so that the call can stand directly inside choose(). For a size of 0,
    // juce::File::replaceWithData deletes the file and writes none.
    juce::File write (const juce::File& f, const void* data, size_t size)
    {
        f.replaceWithData (data, size);
        return f;
    }

    juce::File write (const juce::File& f, const juce::MemoryBlock& b) { return write (f, b.getData(), b.getSize()); }

    // Each test gets a fresh rig with its own folder and engine. The flows take the rig's context,
    // so rig has to be declared before them.
    struct FileFlowFixture : ::testing::Test
    {
        FlowRig rig;
        Flows flows { rig.context };

        /** An edited current program 12 named FLUTE whose edits are not stored. */
        void prepareEditedProgram()
        {
            rig.edit ([] (OrnEngine& e)
            {
                e.selectProgram (12);
                e.setProgramName (12, "FLUTE");
                // Sets parameters 0, 5, 10 and so on to their maximum. There is no storeProgram()
                // here, so the bank keeps the old values and a test can tell whether the edit
                // buffer or the bank was exported.
                for (int i = 0; i < OrnEngine::numParameters; i += 5)
                    e.setParameter (i, e.getParameterMax (i));
            });
            rig.assignments[12] = { "Horn.sf2", 3 };
        }
    };
}

//==============================================================================
TEST_F (FileFlowFixture, ProgramExportWritesTheEditBufferAndImportBringsItBackByteForByte)
{
    prepareEditedProgram();
    // A copy, not a reference: the engine's own buffer changes when program 40 is selected further
    // down.
    const auto editBuffer = rig.engine.getEditBuffer();
    ASSERT_FALSE (editBuffer.parametersEqual (rig.engine.getProgramRecord (12))) << "the edits are not stored";

    const auto target = rig.scratch.getChildFile ("out/mine.ork8kprog");
    target.replaceWithText ("an older file that the export replaces");

    flows.exportProgram();
    ASSERT_EQ (rig.chooser.requests.size(), 1u);
    const auto& request = rig.chooser.requests[0];
    EXPECT_EQ (request.title, "Choose a file to save...");
    EXPECT_EQ (request.patterns, "*.ork8kprog");
    EXPECT_TRUE (request.forSaving);
    EXPECT_EQ (request.initialFile, rig.scratch.getChildFile ("cwd/FLUTE.ork8kprog"));

    // The export creates its folder below the context's temporary root, under a name that starts
    // with temp_. Exactly one may exist, since the program was exported once.
    auto temporaries = rig.scratch.getChildFile ("tmp").findChildFiles (juce::File::findDirectories, false, "temp_*.ORK8KProg");
    ASSERT_EQ (temporaries.size(), 1);
    const auto temporary = temporaries[0].getChildFile ("FLUTE.ork8kprog");
    ASSERT_TRUE (temporary.existsAsFile()) << "written before the user picks the place";
    EXPECT_TRUE (rig.alerts.errors.empty());

    rig.chooser.choose (target);
    // The assignment travels in the file along with the record, so the reference needs the one
    // that prepareEditedProgram() set for program 12.
    const auto expected = programFileBytes (editBuffer, { "Horn.sf2", 3 });
    EXPECT_EQ (fileBytes (target), expected);
    EXPECT_FALSE (temporary.exists());
    EXPECT_TRUE (rig.alerts.errors.empty());

    // Into another program: the slot, the edit buffer and the assignment follow the file.
    rig.edit ([] (OrnEngine& e) { e.selectProgram (40); });
    // The import has no question about the target: it goes into the current program, which is 40
    // by now.
    flows.importProgram();
    ASSERT_EQ (rig.chooser.requests.size(), 2u);
    EXPECT_EQ (rig.chooser.requests[1].title, "Select a program file to load...");
    EXPECT_EQ (rig.chooser.requests[1].patterns, "*.ork8kprog");
    EXPECT_FALSE (rig.chooser.requests[1].forSaving);
    rig.chooser.choose (target);

    EXPECT_TRUE (rig.alerts.errors.empty());
    // Compares just the parameter bytes of the record; the name is checked separately on the next
    // line.
    EXPECT_EQ (std::memcmp (rig.engine.getProgramRecord (40).bytes, editBuffer.bytes, ProgramRecord::numParameters), 0);
    EXPECT_EQ (rig.engine.getRawProgramName (40), "FLUTE");
    EXPECT_TRUE (rig.engine.getEditBuffer().parametersEqual (editBuffer));
    EXPECT_EQ (rig.assignments[40], (ProgramFile::Assignment { "Horn.sf2", 3 }));
    EXPECT_TRUE (rig.userBank.getUserBankFile().existsAsFile()) << "the user bank is saved";
    EXPECT_EQ (rig.stateSaves, 1);

    // And out again: the same bytes.
    const auto again = rig.scratch.getChildFile ("out/again.ork8kprog");
    // The program has moved from slot 12 to slot 40 and still gives identical bytes, so nothing in
    // the file may depend on the slot. It also shows that name, parameters and assignment all
    // arrived.
    flows.exportProgram();
    rig.chooser.choose (again);
    EXPECT_EQ (fileBytes (again), expected);
}

TEST_F (FileFlowFixture, ExportNamesFromHostileProgramNamesStayInsideTheTemporaryFolder)
{
    struct Case { const char* name; const char* expected; };
    // Separators and other characters that file names cannot hold are dropped, a tab becomes a
    // space, and dots, spaces and tildes go from the start: "../../evil" becomes "evil" and ".
    // ~root" becomes "root". A tilde further in stays, as in "A~B". When nothing is left, as with
    // "..", the name is "Program".
    const std::vector<Case> cases {
        { "FLUTE", "FLUTE.ork8kprog" },
        { "../../evil", "evil.ork8kprog" },
        { "..", "Program.ork8kprog" },
        { "a/b\\c", "abc.ork8kprog" },
        { "/etc/passwd", "etcpasswd.ork8kprog" },
        { "C:\\x", "Cx.ork8kprog" },
        { "  .hid. ", "hid.ork8kprog" },
        { "", "Program.ork8kprog" },
        { "what?*|<>\"", "what.ork8kprog" },
        { "tab\there", "tab here.ork8kprog" },
        { "YEN \xc2\xa5", "YEN \xc2\xa5.ork8kprog" },
        { "~/x", "x.ork8kprog" },
        { "~...x", "x.ork8kprog" },
        { ". ~root", "root.ork8kprog" },
        { "A~B", "A~B.ork8kprog" },
    };

    const auto folder = rig.scratch.getChildFile ("tmp");
    for (const auto& c : cases)
    {
        const auto name = Flows::programExportFileName (juce::String::fromUTF8 (c.name));
        EXPECT_EQ (name, juce::String::fromUTF8 (c.expected)) << c.name;
        // getChildFile() follows ".." and takes a name that starts with a slash or a tilde as an
        // absolute path. A name that kept any of these could therefore end up with another parent
        // folder.
        EXPECT_EQ (folder.getChildFile (name).getParentDirectory(), folder) << c.name;
    }

    // A program whose name climbs out of the folder is written inside it all the same.
    rig.edit ([] (OrnEngine& e) { e.setProgramName (e.getCurrentProgramIndex(), "../../evil"); });
    flows.exportProgram();
    EXPECT_TRUE (rig.alerts.errors.empty());
    ASSERT_EQ (rig.chooser.requests.size(), 1u);
    EXPECT_EQ (rig.chooser.requests[0].initialFile.getFileName(), "evil.ork8kprog");
    // Counts the files in the whole scratch folder, so a copy written anywhere else inside it
    // would show as a second entry.
    const auto files = rig.filesBelowScratch();
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].startsWith ("tmp" + juce::File::getSeparatorString() + "temp_")) << files[0];
    EXPECT_FALSE (juce::File (rig.scratch.getParentDirectory().getChildFile ("evil.ork8kprog")).exists());
}

TEST_F (FileFlowFixture, DamagedProgramFilesAreRefusedAndChangeNothing)
{
    ProgramRecord record = rig.engine.getProgramRecord (7);
    // Makes the file differ from program 7 in the bank. Otherwise a damaged file that was accepted
    // by mistake could leave the bank looking unchanged.
    record.setValue (0, record.getValue (0) == 0 ? 1 : 0);
    const auto valid = programFileBytes (record, { "Bell.sf2", 2 });
    const auto* bytes = static_cast<const uint8_t*> (valid.getData());

    // Builds a program file with a chunk of the test's choice: the record part of the valid file,
    // the tag "ORS1", a length of four bytes with the lowest first, then the text. By default the
    // length is the true one; declared replaces it with a false one.
    auto withChunk = [&] (const std::string& json, int declared = -1)
    {
        juce::MemoryBlock b (bytes, (size_t) ProgramFile::sizeWithoutChunk);
        const uint32_t n = declared < 0 ? (uint32_t) json.size() : (uint32_t) declared;
        const uint8_t head[8] = { 'O', 'R', 'S', '1', (uint8_t) n, (uint8_t) (n >> 8), (uint8_t) (n >> 16), (uint8_t) (n >> 24) };
        b.append (head, 8);
        b.append (json.data(), json.size());
        return b;
    };
    // Changes one byte in a copy, so the valid file stays usable for the other cases.
    auto patched = [&] (int offset, uint8_t value)
    {
        juce::MemoryBlock b (valid);
        static_cast<uint8_t*> (b.getData())[offset] = value;
        return b;
    };

    struct Case { std::string what; juce::MemoryBlock content; };
    // Each entry breaks one rule of the format. The length 2097153 is 2 * 1024 * 1024 + 1, one
    // byte over the limit. The text announced as 40 bytes has 25. The preset has to be a whole
    // number written as such, so 3.0 and "3" are refused like -1.
    std::vector<Case> cases {
        { "empty", {} },
        { "wrong magic", patched (0, 'X') },
        { "wrong length", patched (15, 0x86) },
        { "ORS1 misspelt", patched (ProgramFile::sizeWithoutChunk + 3, '2') },
        { "chunk length 0", withChunk ("", 0) },
        { "chunk length over 2 MiB", withChunk ("{}", 2097153) },
        { "chunk shorter than announced", withChunk ("{\"file\": \"\", \"preset\": 0}", 40) },
        { "not JSON", withChunk ("file=x") },
        { "JSON array", withChunk ("[1, 2]") },
        { "file not a string", withChunk ("{\"file\": 3, \"preset\": 0}") },
        { "preset 3.0", withChunk ("{\"file\": \"a.sf2\", \"preset\": 3.0}") },
        { "preset \"3\"", withChunk ("{\"file\": \"a.sf2\", \"preset\": \"3\"}") },
        { "preset -1", withChunk ("{\"file\": \"a.sf2\", \"preset\": -1}") },
        { "preset missing", withChunk ("{\"file\": \"a.sf2\"}") },
    };
    // Cuts within the header, the record and the chunk; the last one drops a single byte from the
    // end. A cut exactly after the record is not among them, because that file is valid and is
    // imported at the end of this test.
    for (size_t cut : { (size_t) 1, (size_t) 8, (size_t) 15, (size_t) 16, (size_t) 100, (size_t) 150,
                        (size_t) 152, (size_t) 158, (size_t) 159, valid.getSize() - 1 })
        cases.push_back ({ "cut to " + std::to_string (cut), juce::MemoryBlock (bytes, cut) });

    rig.edit ([] (OrnEngine& e) { e.selectProgram (7); });
    // Gives the slot an assignment that a refused import could wrongly clear or replace.
    rig.assignments[7] = { "Keep.sf2", 1 };
    const auto bankBefore = rig.bank();
    const auto editBefore = rig.engine.getEditBuffer();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The fake keeps its errors, so they are cleared for the count of one to belong to this
        // case.
        rig.alerts.errors.clear();
        const auto file = write (rig.scratch.getChildFile ("out/damaged.ork8kprog"), c.content);

        flows.importProgram();
        rig.chooser.choose (file);

        ASSERT_EQ (rig.alerts.errors.size(), 1u);
        EXPECT_EQ (rig.alerts.errors[0].first, "Failed to load a program");
        EXPECT_EQ (rig.alerts.errors[0].second, "The specified file is unable to load or not a ORK8810 program file.");
        EXPECT_EQ (rig.bank(), bankBefore);
        // Compares the complete edit buffer, while parametersEqual() is named for the parameters.
        EXPECT_EQ (std::memcmp (rig.engine.getEditBuffer().bytes, editBefore.bytes, ProgramRecord::size), 0);
        EXPECT_EQ (rig.assignments[7], (ProgramFile::Assignment { "Keep.sf2", 1 }));
    }
    // Checked after all the cases: not one of the refused imports may have saved the bank or the
    // state.
    EXPECT_FALSE (rig.userBank.getUserBankFile().exists());
    EXPECT_EQ (rig.stateSaves, 0);

    // A file that ends after the record has no assignment: it imports and clears it.
    flows.importProgram();
    rig.chooser.choose (write (rig.scratch.getChildFile ("out/bare.ork8kprog"), bytes, (size_t) ProgramFile::sizeWithoutChunk));
    // The one error is still that of the last refused case; a failed import here would make it
    // two.
    EXPECT_TRUE (rig.alerts.errors.size() == 1u);
    EXPECT_EQ (rig.engine.getProgramRecord (7).getValue (0), record.getValue (0));
    EXPECT_EQ (rig.assignments[7], ProgramFile::Assignment {});
}

TEST_F (FileFlowFixture, CancelledChoosersChangeNothing)
{
    // Cancelling reaches the flow as an empty file. It has to be taken as no choice rather than as
    // an unreadable file, so no error may appear, and the bank import must not get as far as its
    // question.
    const auto before = rig.bank();
    flows.importProgram();
    rig.chooser.cancel();
    flows.importBank();
    rig.chooser.cancel();
    flows.exportBank();
    rig.chooser.cancel();

    EXPECT_EQ (rig.bank(), before);
    EXPECT_TRUE (rig.alerts.errors.empty());
    EXPECT_TRUE (rig.alerts.questions.empty());
    EXPECT_EQ (rig.stateSaves, 0);
    EXPECT_FALSE (rig.userBank.getUserBankFile().exists());
}

//==============================================================================
TEST_F (FileFlowFixture, BankExportAndImportRoundTripByteForByte)
{
    // A bank that differs from the engine's first one, so that the import shows.
    rig.edit ([] (OrnEngine& e)
    {
        // Changes every third program and stores each one, since a bank export writes the stored
        // programs. Program 9, for example, gets parameter 9 at its minimum and the name "B9".
        for (int p = 0; p < OrnEngine::numPrograms; p += 3)
        {
            e.selectProgram (p);
            e.setParameter (p % OrnEngine::numParameters, e.getParameterMin (p % OrnEngine::numParameters));
            e.setProgramName (p, ("B" + std::to_string (p)).c_str());
            e.storeProgram (p);
        }
        // Program 9 is one of the changed ones, so its edit buffer later shows whether the import
        // reloaded the current program.
        e.selectProgram (9);
    });
    const auto exported = rig.bank();

    flows.exportBank();
    ASSERT_EQ (rig.chooser.requests.size(), 1u);
    EXPECT_EQ (rig.chooser.requests[0].initialFile, rig.scratch.getChildFile ("cwd/ORK8810 Bank 15 Dec 2026 14-03-05.ork8kbank"));
    EXPECT_EQ (rig.chooser.requests[0].patterns, "*.ork8kbank");
    EXPECT_TRUE (rig.chooser.requests[0].forSaving);
    const auto target = rig.scratch.getChildFile ("out/backup.ork8kbank");
    rig.chooser.choose (target);
    ASSERT_TRUE (rig.alerts.errors.empty());

    // No assignment hooks are set on this rig's user bank, so the export is expected to carry no
    // SoundFont text, hence the nullptr.
    juce::MemoryOutputStream expected;
    ASSERT_TRUE (OrnBankFile::write (expected, exported.data(), OrnBankFile::getWriterVersion(), nullptr));
    const auto written = fileBytes (target);
    EXPECT_EQ (written, expected.getMemoryBlock());

    // Another bank in memory, then the file back.
    rig.edit ([] (OrnEngine& e)
    {
        std::vector<uint8_t> zeros ((size_t) OrnEngine::bankSize, 0);
        e.setBank (zeros.data());
        // Selects the program again after the bank was replaced, so that the edit buffer no longer
        // holds the exported values and the reload after the import can be seen.
        e.selectProgram (9);
    });

    flows.importBank();
    EXPECT_EQ (rig.chooser.requests.back().title, "Select an all programs file to load...");
    EXPECT_EQ (rig.chooser.requests.back().patterns, "*.ork8kbank");
    rig.chooser.choose (target);

    ASSERT_EQ (rig.alerts.questions.size(), 1u);
    EXPECT_EQ (rig.alerts.questions[0].title, "Confirm overwrite");
    EXPECT_EQ (rig.alerts.questions[0].message, "Overwrite all programs (0-127) with the imported bank?");
    EXPECT_EQ (rig.alerts.questions[0].buttons, (juce::StringArray { "OK", "Cancel" }));

    // The bank is all zeros here; Cancel must leave it so. Answer 2 is the second button, Cancel,
    // and answer 1 further down is OK.
    const auto zeros = rig.bank();
    rig.alerts.answer (2);
    EXPECT_EQ (rig.bank(), zeros) << "Cancel changes nothing";
    EXPECT_EQ (rig.stateSaves, 0);

    flows.importBank();
    rig.chooser.choose (target);
    rig.alerts.answer (1);
    EXPECT_EQ (rig.bank(), exported);
    EXPECT_EQ (rig.engine.getCurrentProgramIndex(), 9);
    // Replacing the bank alone would leave the old program in the edit buffer, and the player
    // would go on hearing and editing that.
    EXPECT_TRUE (rig.engine.getEditBuffer().parametersEqual (rig.engine.getProgramRecord (9))) << "program 9 reloaded";
    EXPECT_EQ (rig.stateSaves, 1);
    // One refresh for the whole test so far: the cancelled import caused none.
    EXPECT_EQ (rig.refreshes, 1);
    EXPECT_TRUE (rig.userBank.getUserBankFile().existsAsFile());

    const auto again = rig.scratch.getChildFile ("out/again.ork8kbank");
    flows.exportBank();
    rig.chooser.choose (again);
    EXPECT_EQ (fileBytes (again), written);
}

TEST_F (FileFlowFixture, DamagedBankFilesAreRefusedWithoutAQuestion)
{
    juce::MemoryOutputStream out;
    ASSERT_TRUE (OrnBankFile::write (out, rig.engine.getBankData(), OrnBankFile::getWriterVersion(), nullptr));
    const auto valid = out.getMemoryBlock();

    struct Case { std::string what; juce::MemoryBlock content; };
    std::vector<Case> cases { { "empty", {} } };
    // Truncated copies of a valid bank file, from within the header to a single missing byte at
    // the end.
    for (size_t cut : { (size_t) 7, (size_t) 15, (size_t) 16, (size_t) 17000, valid.getSize() - 1 })
        cases.push_back ({ "cut to " + std::to_string (cut), juce::MemoryBlock (valid.getData(), cut) });
    // Each pair changes one byte in a fresh copy of the valid file, so a refusal can be put down
    // to that byte alone.
    for (auto [offset, value] : std::vector<std::pair<int, uint8_t>> { { 0, 'X' }, { 7, 'P' }, { 13, 0x44 }, { 15, 0x81 } })
    {
        juce::MemoryBlock b (valid);
        static_cast<uint8_t*> (b.getData())[offset] = value;
        cases.push_back ({ "byte " + std::to_string (offset), b });
    }

    std::vector<uint8_t> zeros ((size_t) OrnEngine::bankSize, 0);
    // The damaged files come from the engine's own bank. With zeros in memory instead, any part of
    // such a file that got through would show.
    rig.edit ([&] (OrnEngine& e) { e.setBank (zeros.data()); });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rig.alerts.errors.clear();
        flows.importBank();
        rig.chooser.choose (write (rig.scratch.getChildFile ("out/damaged.ork8kbank"), c.content));

        ASSERT_EQ (rig.alerts.errors.size(), 1u);
        EXPECT_EQ (rig.alerts.errors[0].first, "Failed to load all programs");
        EXPECT_EQ (rig.alerts.errors[0].second, "The specified file is unable to load or not a ORK8810 all programs file.");
        // The content is checked before the user is asked, so a file that cannot be imported must
        // not lead to the overwrite question.
        EXPECT_TRUE (rig.alerts.questions.empty());
        EXPECT_EQ (rig.bank(), zeros);
    }

    // A file that does not exist takes the same path as a damaged one and gives one alert.
    rig.alerts.errors.clear();
    flows.importBank();
    rig.chooser.choose (rig.scratch.getChildFile ("out/missing.ork8kbank"));
    EXPECT_EQ (rig.alerts.errors.size(), 1u);
}

TEST_F (FileFlowFixture, ExportFailuresShowTheirTextsAndLeaveTheTargetAlone)
{
    // The temporary folder cannot be made: its root is a file.
    {
        // A rig of its own, because the temporary root is spoilt here and the fixture's flows are
        // still needed below.
        FlowRig r;
        const auto notAFolder = r.scratch.getChildFile ("file-as-root");
        notAFolder.replaceWithText ("x");
        r.context.temporaryRoot = notAFolder;
        Flows f (r.context);

        f.exportProgram();
        f.exportBank();
        ASSERT_EQ (r.alerts.errors.size(), 2u);
        EXPECT_EQ (r.alerts.errors[0], std::make_pair (juce::String ("Error"), juce::String (Flows::folderFailedMessage)));
        EXPECT_EQ (r.alerts.errors[1], std::make_pair (juce::String ("Unexpected Error"), juce::String (Flows::folderFailedMessage)));
        // The temporary file comes before the chooser, so when its folder cannot be made the user
        // is not asked for a place at all. The two exports share the message but not the title.
        EXPECT_TRUE (r.chooser.requests.empty());
    }

    // The chosen place cannot take the file: a folder of that name, or a missing folder.
    const auto occupied = rig.scratch.getChildFile ("out/occupied");
    // Creating the file also creates the folder around it. The folder is not empty, so a move that
    // deleted the target first would lose inside.txt, which is checked at the end.
    occupied.getChildFile ("inside.txt").create();
    // None of the folders on this path exist, and the export is not expected to create them.
    const auto nowhere = rig.scratch.getChildFile ("out/no/such/folder/x.ork8kbank");

    flows.exportProgram();
    rig.chooser.choose (occupied);
    flows.exportBank();
    rig.chooser.choose (nowhere);

    ASSERT_EQ (rig.alerts.errors.size(), 2u);
    EXPECT_EQ (rig.alerts.errors[0].first, "Error");
    EXPECT_EQ (rig.alerts.errors[0].second, "Could not save a file, please try again. If the problem persists, please reboot your device.");
    EXPECT_EQ (rig.alerts.errors[1].first, "Failed to save file");
    EXPECT_EQ (rig.alerts.errors[1].second, "Failed to create presets backup.");
    EXPECT_TRUE (occupied.getChildFile ("inside.txt").existsAsFile());
}

TEST (ExportFiles, DefaultNamesCarryTheLocalDateAndTime)
{
    struct Case { juce::Time time; const char* bank; };
    // juce::Time counts months from 0, so 2 is March and 11 is December. Day and hour have no
    // leading zero, minutes and seconds have two digits: the 5th at 9:07:03 gives "5 Mar 2025
    // 9-07-03".
    const std::vector<Case> cases {
        { juce::Time (2025, 2, 5, 9, 7, 3, 0, true), "ORK8810 Bank 5 Mar 2025 9-07-03.ork8kbank" },
        { juce::Time (2026, 11, 15, 14, 3, 5, 0, true), "ORK8810 Bank 15 Dec 2026 14-03-05.ork8kbank" },
        { juce::Time (2024, 0, 31, 0, 0, 0, 0, true), "ORK8810 Bank 31 Jan 2024 0-00-00.ork8kbank" },
        { juce::Time (2030, 6, 1, 23, 59, 59, 0, true), "ORK8810 Bank 1 Jul 2030 23-59-59.ork8kbank" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Flows::bankExportFileName (c.time), c.bank);
}

TEST (ExportFiles, MovingOntoATargetReplacesItOnlyWithTheCompleteFile)
{
    FlowRig rig;
    const auto source = rig.scratch.getChildFile ("tmp/new.bin");
    const auto target = rig.scratch.getChildFile ("out/old.bin");
    source.replaceWithText ("new content");
    target.replaceWithText ("old content");

    EXPECT_TRUE (OrnExportFiles::moveOntoTarget (source, target).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new content");
    EXPECT_FALSE (source.exists());
    // Counts the files next to the target, so that a helper file used for the replacement would be
    // noticed.
    EXPECT_EQ (rig.scratch.getChildFile ("out").getNumberOfChildFiles (juce::File::findFiles), 1) << "nothing left beside it";

    // A source that is gone leaves the target as it was.
    EXPECT_TRUE (OrnExportFiles::moveOntoTarget (source, target).failed());
    EXPECT_EQ (target.loadFileAsString(), "new content");
}

TEST_F (FileFlowFixture, FilesOfOlderVersionsAreMigratedBeforeTheyReachTheBank)
{
    // Factory program 3 as an old file stored it; the old layout differs from the current one.
    ProgramRecord old = *OrnEngine::getFactoryProgram (3);
    // The same migration is applied here directly, which gives the record that the import has to
    // produce.
    ProgramRecord migrated = old;
    const uint32_t version = 0x01001400u;   // 1.0.20
    ASSERT_TRUE (migrateProgramData (migrated.bytes, ProgramRecord::size, ProgramRecord::size, version));
    // Without a difference between the two records the test would pass even if the import never
    // migrated.
    ASSERT_FALSE (migrated.parametersEqual (old)) << "the record must show the migration";

    auto program = programFileBytes (old, {});
    // The version lies at bytes 8 to 11 with the highest byte first: 1.0.20 is 01 00 14 00, and
    // 0x14 is 20. The writer put in the current version, so this one byte makes the file an old
    // one. Further down, byte 8 becomes 9, which makes the same file newer than the program.
    static_cast<uint8_t*> (program.getData())[10] = 0x14;
    rig.edit ([] (OrnEngine& e) { e.selectProgram (20); });
    flows.importProgram();
    rig.chooser.choose (write (rig.scratch.getChildFile ("out/old.ork8kprog"), program));
    ASSERT_TRUE (rig.alerts.errors.empty());
    EXPECT_TRUE (rig.engine.getProgramRecord (20).parametersEqual (migrated));

    // A version from the future is taken as it is.
    static_cast<uint8_t*> (program.getData())[8] = 0x09;
    flows.importProgram();
    rig.chooser.choose (write (rig.scratch.getChildFile ("out/new.ork8kprog"), program));
    ASSERT_TRUE (rig.alerts.errors.empty());
    // The record in the file never changed, only its version, so the unmigrated values prove that
    // the version decides.
    EXPECT_TRUE (rig.engine.getProgramRecord (20).parametersEqual (old));

    // A bank of 1.0.20: every program migrated, before the question is asked.
    std::vector<uint8_t> oldBank ((size_t) OrnEngine::bankSize);
    // There are fewer factory programs than slots or as many, so the remainder repeats them until
    // the bank is full.
    for (int p = 0; p < OrnEngine::numPrograms; ++p)
        std::memcpy (oldBank.data() + p * ProgramRecord::size, OrnEngine::getFactoryProgram (p % OrnEngine::numFactoryPrograms)->bytes,
                     (size_t) ProgramRecord::size);
    auto expected = oldBank;
    // Migrates all records in one call; the record size tells it where each program starts.
    ASSERT_TRUE (migrateProgramData (expected.data(), OrnEngine::bankSize, ProgramRecord::size, version));

    juce::MemoryOutputStream bankFile;
    ASSERT_TRUE (OrnBankFile::write (bankFile, oldBank.data(), version, nullptr));
    flows.importBank();
    rig.chooser.choose (write (rig.scratch.getChildFile ("out/old.ork8kbank"), bankFile.getMemoryBlock()));
    // By the time of this answer the migrated bank is waiting in the flow; OK just puts it in
    // place.
    rig.alerts.answer (1);
    EXPECT_EQ (rig.bank(), expected);
}

TEST_F (FileFlowFixture, ExportsLeaveNoEmptyTemporaryFolderBehind)
{
    const auto tmp = rig.scratch.getChildFile ("tmp");
    const auto occupied = rig.scratch.getChildFile ("out/occupied");
    occupied.getChildFile ("inside.txt").create();

    struct Case
    {
        const char* what;
        bool bank;
        std::function<void()> finish;
        int foldersLeft;    ///< each holding the export that the user may still save
    };
    // A successful save removes the temporary folder with its file. After a cancelled or failed
    // one the folder stays with the export in it, so one folder and one file are expected.
    const std::vector<Case> cases {
        { "program saved", false, [&] { rig.chooser.choose (rig.scratch.getChildFile ("out/p.ork8kprog")); }, 0 },
        { "bank saved", true, [&] { rig.chooser.choose (rig.scratch.getChildFile ("out/b.ork8kbank")); }, 0 },
        { "program save cancelled", false, [&] { rig.chooser.cancel(); }, 1 },
        { "bank save cancelled", true, [&] { rig.chooser.cancel(); }, 1 },
        { "bank move failed", true, [&] { rig.chooser.choose (occupied); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starts each case with an empty folder, since the cancelled cases leave theirs behind and
        // would spoil the next count.
        tmp.deleteRecursively();
        tmp.createDirectory();

        if (c.bank)
            flows.exportBank();
        else
            flows.exportProgram();

        c.finish();

        const auto folders = tmp.findChildFiles (juce::File::findDirectories, false);
        ASSERT_EQ (folders.size(), c.foldersLeft);
        // Together with the folder count this shows that no folder is left empty: one remaining
        // folder means one remaining file.
        EXPECT_EQ (tmp.findChildFiles (juce::File::findFiles, true).size(), c.foldersLeft);
    }

    // A bank that cannot be written (assignments beyond what any reader takes) leaves nothing.
    tmp.deleteRecursively();
    tmp.createDirectory();
    OrnUserBank::AssignmentHooks hooks;
    // One character more than the largest SoundFont text that a bank file takes, so writing the
    // bank fails after its temporary folder has been made.
    hooks.toJson = [] { return juce::String::repeatedString ("x", (int) OrnBankFile::maxSoundFontTextSize + 1); };
    rig.userBank.setAssignmentHooks (hooks);
    rig.alerts.errors.clear();

    flows.exportBank();
    ASSERT_EQ (rig.alerts.errors.size(), 1u);
    EXPECT_EQ (rig.alerts.errors[0].second, Flows::prepareFailedMessage);
    // Counts folders as well as files, so the folder made for the failed export must be gone too.
    EXPECT_EQ (tmp.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (FileFlowFixture, AnImportedBanksMissingSoundFontsAreNamedOnceEachInOneAlert)
{
    // The library's side: the bank's choices land in the rig, and every one of them is missing.
    OrnUserBank::AssignmentHooks hooks;
    hooks.toJson = [] { return juce::String(); };
    // Reads the same form that the loop below writes: a "programs" object with the program number
    // as key and a file and preset as value. Old choices are cleared first, so each round sees
    // just those of its own file.
    hooks.restore = [this] (const juce::var& value)
    {
        rig.assignments.clear();
        for (const auto& p : value["programs"].getDynamicObject()->getProperties())
            rig.assignments[p.name.toString().getIntValue()] = { p.value["file"].toString(), (int) p.value["preset"] };
    };
    hooks.clear = [this] { rig.assignments.clear(); };
    rig.userBank.setAssignmentHooks (hooks);
    rig.context.missingSoundFonts = [this]
    {
        juce::StringArray names;
        // Reports each assigned file as missing. The map is ordered by program number, which fixes
        // the order of the names, and a file used by two programs is added once.
        for (const auto& [program, a] : rig.assignments)
            names.addIfNotAlreadyThere (a.file);
        return names;
    };
    // Built after the hooks and the context are complete, in place of the fixture's flows, which
    // were made before missingSoundFonts was set.
    Flows importing (rig.context);

    struct Case { int files; const char* listed; };
    // Up to six names are listed in full and the rest are counted: 6 files are the last case
    // without a remainder, and 9 give six names "and 3 more".
    const Case cases[] = {
        { 0, nullptr },
        { 1, "F0.sf2" },
        { 6, "F0.sf2, F1.sf2, F2.sf2, F3.sf2, F4.sf2, F5.sf2" },
        { 9, "F0.sf2, F1.sf2, F2.sf2, F3.sf2, F4.sf2, F5.sf2 and 3 more" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.files);
        // Two programs per file.
        juce::String json ("{\"version\": 1, \"programs\": {");
        // Dividing by 2 gives neighbours the same file: programs 0 and 1 use F0.sf2, 2 and 3 use
        // F1.sf2. With 9 files, p runs from 0 to 17.
        for (int p = 0; p < 2 * c.files; ++p)
            json << (p > 0 ? ", " : "") << "\"" << p << "\": {\"file\": \"F" << (p / 2) << ".sf2\", \"preset\": " << p << "}";
        json << "}}";

        juce::MemoryBlock text (json.toRawUTF8(), json.getNumBytesAsUTF8());
        juce::MemoryOutputStream file;
        ASSERT_TRUE (OrnBankFile::write (file, rig.engine.getBankData(), OrnBankFile::getWriterVersion(), &text));

        rig.alerts.errors.clear();
        importing.importBank();
        rig.chooser.choose (write (rig.scratch.getChildFile ("out/with-choices.ork8kbank"), file.getMemoryBlock()));
        rig.alerts.answer (1);

        // Two choices per file have to arrive. With no files the map must be empty, which shows
        // that an imported bank without choices leaves none.
        EXPECT_EQ (rig.assignments.size(), (size_t) (2 * c.files));
        // With nothing missing there is no alert, not even an empty one.
        if (c.listed == nullptr)
        {
            EXPECT_TRUE (rig.alerts.errors.empty());
            continue;
        }

        ASSERT_EQ (rig.alerts.errors.size(), 1u);
        EXPECT_EQ (rig.alerts.errors[0].first, Flows::missingSoundFontsTitle);
        EXPECT_EQ (rig.alerts.errors[0].second, juce::String (Flows::missingSoundFontsMessage) + "\n" + c.listed);
    }
}

TEST_F (FileFlowFixture, WithoutAFolderOfItsOwnASaveIsProposedWhereTheChooserStartsThatKindAndAnOpenNamesNoPlace)
{
    // The program's own flows have no working folder: the process's working folder (wherever the
    // program was started from) is no place to propose.
    rig.context.workingFolder = juce::File();
    // These folders are never created; the flow is expected to propose a path in them without
    // looking whether they exist.
    const auto programs = rig.scratch.getChildFile ("out/programs"), banks = rig.scratch.getChildFile ("out/banks");
    rig.chooser.startFolders = { { "*.ork8kprog", programs }, { "*.ork8kbank", banks } };
    prepareEditedProgram();
    // Made after the working folder was emptied and the start folders were set, so that it works
    // with both.
    Flows own { rig.context };

    struct Case { std::function<void()> start; juce::File proposed; };
    // Saves propose a folder and a file name. Opens expect an empty file, which leaves the place
    // to the chooser.
    const Case cases[] = {
        { [&own] { own.exportProgram(); }, programs.getChildFile ("FLUTE.ork8kprog") },
        { [&own] { own.exportBank(); }, banks.getChildFile ("ORK8810 Bank 15 Dec 2026 14-03-05.ork8kbank") },
        { [&own] { own.importProgram(); }, {} },
        { [&own] { own.importBank(); }, {} },
    };

    for (const auto& c : cases)
    {
        // The fake keeps all requests, so the count must grow by exactly one before back() can be
        // taken as this case's request.
        const auto before = rig.chooser.requests.size();
        c.start();
        ASSERT_EQ (rig.chooser.requests.size(), before + 1);
        const auto& request = rig.chooser.requests.back();
        SCOPED_TRACE (request.patterns.toStdString());
        EXPECT_EQ (request.initialFile.getFullPathName(), c.proposed.getFullPathName());
        rig.chooser.cancel();
    }
}
