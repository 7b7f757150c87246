/*
 * Drives the program lists as a player would, by clicking buttons, choosing rows and answering
 * alerts, and checks the effect on the engine's bank, the edit buffer, the SoundFont assignments
 * and the bank file on disk. ListRig holds a processor and scratch folders, and puts a scripted
 * chooser in place of the file dialog: a click records a request, and choose() then answers it.
 * Questions are found with findAlert and answered with dismiss. Clicks and dismissals need the
 * message loop to run before their results show, and list refreshes are forced by calling
 * timerCallback by hand.
 */
#include <gtest/gtest.h>

#include "Gallery.h"
#include "MessageLoop.h"
#include "OrnJuceFileChooser.h"
#include "SoundFontTestSupport.h"
#include "TemporaryRoot.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "lists/OrnProgramListLS.h"
#include "lists/OrnProgramListLarge.h"
#include "lists/OrnProgramListPT.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "screens/OrnMainMobilePTComponent.h"

#include <cstring>

namespace
{
using Role = OrnProgramListLayout::Role;
using Layout = OrnProgramListLayout::Layout;
using Bytes = std::vector<uint8_t>;

/** What the test's stand-in for the file dialog was asked, and the answer it is to give. */
struct ChooserScript
{
    // Only grows: tests compare its size before and after a click to learn whether a dialog was
    // opened.
    std::vector<OrnFileChooser::Request> requests;
    // Null while no chooser is open, which is how choose() notices an answer that nobody asked
    // for.
    OrnFileChooser::Completion pending;

    void choose (const juce::File& file)
    {
        // Taken out before it is called, so that a completion which opens another chooser can
        // store its own answer here without losing it. A moved-from std::function has no defined
        // content, hence the explicit null.
        auto completion = std::move (pending);
        pending = nullptr;
        ASSERT_TRUE (completion != nullptr) << "no chooser is open";
        completion (file);
    }
};

// Answers nothing by itself: browse() returns at once with the completion stored, so a test can
// look at the request, and at the state before the answer, and then call choose().
struct ScriptedChooser : OrnFileChooser
{
    explicit ScriptedChooser (ChooserScript& s) : script (s) {}

    void browse (const Request& request, Completion completion) override
    {
        script.requests.push_back (request);
        script.pending = std::move (completion);
    }

    // The rig gives the list a folder of its own for saves.
    juce::File getStartFolder (const juce::String&) const override { return {}; }

    // A reference, because the list owns this chooser while the test has to read the script; the
    // script must therefore outlive the list.
    ChooserScript& script;
};

// Searches depth first below root, without testing root itself, and gives the first open alert or
// null. An alert that is already closing is passed over, so one just dismissed is not taken for a
// new one.
bxjuce::BxAlertComponent* findAlert (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (child); alert != nullptr && ! alert->isClosing())
            return alert;

        if (auto* inner = findAlert (*child))
            return inner;
    }

    return nullptr;
}

// Copies the record, so that the result is a snapshot that later changes to the slot or the edit
// buffer leave alone.
Bytes recordBytes (const ProgramRecord& r)
{
    return { r.bytes, r.bytes + ProgramRecord::size };
}

// One processor on a data folder of its own. A test that needs untouched programs or an empty
// scratch folder for each case builds a new rig inside its loop.
struct ListRig
{
    ListRig()
    {
        // The block size of 64 is the one that the test of incoming program changes passes to
        // processBlock.
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);

        // The screens would start their first-run tutorial a moment after they open.
        for (auto* id : { "first-run", "first-run_ls", "first-run_pt", "ftue", "ftue_ls", "ftue_pt" })
            processor.addSeenTutorial (id);

        scratch = root.get().getChildFile ("scratch");
        for (auto* sub : { "tmp", "cwd", "out" })
            scratch.getChildFile (sub).createDirectory();
    }

    OrnEngine& engine() { return processor.getEngine(); }

    // Runs fn with the edit lock held from start to end, so several parameter changes made in one
    // call land together.
    void edit (const std::function<void (OrnEngine&)>& fn)
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine().getEditLock());
        fn (engine());
    }

    /** A list of its own, with the scripted chooser and the scratch folders. */
    template <typename List>
    std::unique_ptr<List> open (bool writeMode)
    {
        // The chooser and folders are replaced before the list is handed out, so no click can
        // reach the real file dialog. A list that a screen opened has to be given to prepare() by
        // the test itself.
        auto list = std::make_unique<List> (processor, writeMode);
        prepare (*list);
        return list;
    }

    void prepare (OrnProgramListBase& list)
    {
        list.setFileChooser (std::make_unique<ScriptedChooser> (chooser));
        list.setExportFolders (scratch.getChildFile ("tmp"), scratch.getChildFile ("cwd"));
    }

    OrnProgramListLayout* listOf (OrnMobileEditorBase& screen)
    {
        // Null when the screen shows no list, since a dynamic_cast of null gives null. The pointer
        // goes stale once the screen closes the list, so it must be fetched again after each
        // opening.
        return dynamic_cast<OrnProgramListLayout*> (screen.getProgramList());
    }

    // An ASSERT in a helper leaves only the helper, so after a missing button the calling test
    // still runs on.
    static void click (OrnProgramListLayout& list, Role role)
    {
        auto* button = dynamic_cast<juce::Button*> (list.findRole (role));
        ASSERT_NE (button, nullptr);
        // triggerClick only posts a message; without delivering it here, the caller would look
        // before the button had done anything.
        button->triggerClick();
        messageloop::deliverPending();
    }

    // Empties the processor's queue as it reads, so a first call whose result is ignored clears
    // what came before.
    std::vector<std::array<int, 3>> queued()
    {
        std::vector<std::array<int, 3>> out;
        for (const auto m : processor.takeQueuedMidi())
            out.push_back ({ m.data[0], m.data[1], m.data[2] });
        return out;
    }

    // Reads the slot from disk, not from the engine, to show what has really been saved. Records
    // follow a 16-byte header, so slot 5 starts at 16 + 5 * ProgramRecord::size. A missing or too
    // short file gives an empty vector, which equals no stored record.
    Bytes bankFileRecord (int slot)
    {
        juce::MemoryBlock file;
        processor.getUserBank().getUserBankFile().loadFileAsData (file);
        const size_t offset = 16 + (size_t) slot * ProgramRecord::size;
        if (file.getSize() < offset + ProgramRecord::size)
            return {};
        const auto* data = static_cast<const uint8_t*> (file.getData()) + offset;
        return { data, data + ProgramRecord::size };
    }

    // Declared before the processor, so it is built first and destroyed last: the folder is there
    // for the processor's whole life.
    TemporaryRoot root;
    ORNAudioProcessor processor;
    juce::File scratch;
    ChooserScript chooser;
};

void saveToGallery (juce::Component& c, const juce::String& name)
{
    gallery::save (c, "lists", name);
}

std::unique_ptr<OrnProgramListLayout> makeList (ORNAudioProcessor& p, Layout layout, bool writeMode)
{
    switch (layout)
    {
        case Layout::landscape: return std::make_unique<OrnProgramListLS> (p, writeMode);
        case Layout::portrait:  return std::make_unique<OrnProgramListPT> (p, writeMode);
        case Layout::large:     return std::make_unique<OrnProgramListLarge> (p, writeMode);
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a layout is added.
    return {};
}

const char* layoutName (Layout l)
{
    return l == Layout::landscape ? "LS" : l == Layout::portrait ? "PT" : "Large";
}
} // namespace

//==============================================================================
TEST (ProgramList, WriteAsksThenStoresTheEditBufferUnderTheNewNameAndSavesTheBank)
{
    ListRig rig;
    OrnMainMobileLSComponent screen (rig.processor);
    messageloop::deliverPending();

    // Makes the edit buffer differ from the stored programs, so the test can tell whether WRITE
    // stored the edits or just a copy of a stored program.
    rig.edit ([] (OrnEngine& e) { e.setParameter (79, 77); });
    const auto oldName = rig.engine().getProgramName (5).trimEnd();
    // Compared after the No answer, to show that asking alone has not touched slot 5.
    const auto slotBefore = recordBytes (rig.engine().getProgramRecord (5));

    screen.showProgramList (true, true);
    auto* list = rig.listOf (screen);
    ASSERT_NE (list, nullptr);
    // The screen made this list, so it still has its own chooser and folders until they are
    // replaced here.
    rig.prepare (*list);
    ASSERT_TRUE (list->isWriteMode());

    list->getListBox()->selectRow (5);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 0) << "choosing a destination loads nothing";
    list->getNameEditor()->setText ("FLUTE 2");

    ListRig::click (*list, Role::write);
    auto* alert = findAlert (*list);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "Write a program");
    // The question shows the slot with three digits and the old name without its padding, which is
    // why oldName was trimmed.
    EXPECT_EQ (alert->getMessage(), "Are you sure to overwrite 005: " + oldName + " -> FLUTE 2 ?");

    // Button 2 is No and button 1 is Yes in this question.
    alert->dismiss (2);
    messageloop::deliverPending();
    ASSERT_EQ (rig.listOf (screen), list) << "No keeps the list";
    EXPECT_TRUE (list->isWriteMode());
    EXPECT_EQ (recordBytes (rig.engine().getProgramRecord (5)), slotBefore);

    ListRig::click (*list, Role::write);
    alert = findAlert (*list);
    ASSERT_NE (alert, nullptr);

    // Only the parameter bytes are kept for comparison: the write also puts a new name into the
    // record, so the whole edit buffer as it is now would not match the stored slot.
    const auto editedParameters = Bytes (rig.engine().getEditBuffer().bytes, rig.engine().getEditBuffer().bytes + ProgramRecord::numParameters);

    alert->dismiss (1);
    messageloop::deliverPending();

    // The confirmed write has destroyed the list, so neither list nor alert may be used from here
    // on.
    EXPECT_EQ (screen.getProgramList(), nullptr) << "a confirmed write closes the list";
    EXPECT_EQ (rig.processor.getCurrentProgram(), 5);
    EXPECT_EQ (rig.engine().getProgramName (5), "FLUTE 2");
    const auto stored = recordBytes (rig.engine().getProgramRecord (5));
    EXPECT_EQ (Bytes (stored.begin(), stored.begin() + ProgramRecord::numParameters), editedParameters);
    // The written slot has become the current program, and the edit buffer matches it in full, the
    // new name included.
    EXPECT_EQ (recordBytes (rig.engine().getEditBuffer()), stored);
    EXPECT_EQ (rig.bankFileRecord (5), stored) << "the bank file holds the written slot";
}

TEST (ProgramList, WriteAndMoveAreRefusedWhileTheBankIsProtected)
{
    ListRig rig;
    OrnMainMobilePTComponent screen (rig.processor);
    rig.processor.setCurrentProgram (3);
    // The bank counts as protected from here until restoreEditBufferSnapshot at the end. Program 3
    // is chosen first, so that the checks below can tell it from the default 0.
    rig.processor.saveEditBufferSnapshot (0);

    const Bytes bankBefore (rig.engine().getBankData(), rig.engine().getBankData() + OrnEngine::bankSize);
    const auto fileBefore = rig.bankFileRecord (3);

    // The imports are refused at their buttons as well, before any chooser opens.
    struct Case { bool writeMode; Role button; int row; };
    // WRITE aims at row 7, a slot other than the current one. The other buttons use row 3, which
    // is already current, so selecting it changes no program and the final check for 3 holds in
    // every case.
    for (const auto& c : { Case { true, Role::write, 7 }, Case { false, Role::moveUp, 3 }, Case { false, Role::moveDown, 3 },
                           Case { false, Role::importSingle, 3 }, Case { false, Role::importAll, 3 }, Case { false, Role::tapeImport, 3 } })
    {
        screen.showProgramList (true, c.writeMode);
        auto* list = rig.listOf (screen);
        ASSERT_NE (list, nullptr);
        rig.prepare (*list);
        list->getListBox()->selectRow (c.row);

        const auto requests = rig.chooser.requests.size();
        ListRig::click (*list, c.button);
        // Searched from the screen and not from the list, so the alert is found wherever inside
        // the screen it was put.
        auto* alert = findAlert (screen);
        ASSERT_NE (alert, nullptr) << (int) c.button;
        EXPECT_EQ (rig.chooser.requests.size(), requests) << "no chooser opens";
        EXPECT_EQ (alert->getTitle(), OrnProgramListBase::protectedTitle);
        EXPECT_EQ (alert->getMessage(), OrnProgramListBase::protectedMessage);
        if (c.button == Role::importSingle)
            saveToGallery (screen, "PT-import-refused-while-protected");
        EXPECT_EQ (alert->getNumButtons(), 1) << "a refusal asks nothing";
        alert->dismiss (1);
        messageloop::deliverPending();

        EXPECT_EQ (rig.listOf (screen), list) << "the list stays open";
        EXPECT_EQ (Bytes (rig.engine().getBankData(), rig.engine().getBankData() + OrnEngine::bankSize), bankBefore);
        EXPECT_EQ (rig.bankFileRecord (3), fileBefore);
        EXPECT_EQ (rig.processor.getCurrentProgram(), 3);
        // Closes the list so that the next case gets a new one in its own mode.
        screen.showProgramList (false, c.writeMode);
    }

    rig.processor.restoreEditBufferSnapshot();
}

TEST (ProgramList, ExportSingleCarriesTheEditsAndTheAssignmentAndImportsBackIntoAnotherSlot)
{
    ListRig rig;
    auto* library = rig.processor.getSoundFontLibrary();
    ASSERT_NE (library, nullptr);

    rig.processor.setCurrentProgram (2);
    library->setAssignment (2, "Strings.sf2", 41);
    rig.processor.changeProgramName (2, "REED 1");
    // Edited after the rename, so the slot holds the new name but not these two values; only the
    // edit buffer has both.
    rig.edit ([] (OrnEngine& e) { e.setParameter (79, 66); e.setParameter (113, 12); });
    ASSERT_TRUE (rig.engine().isEditBufferModified());
    // The record that the export must carry and that slot 9 must hold at the end, name included.
    const auto edited = recordBytes (rig.engine().getEditBuffer());

    auto list = rig.open<OrnProgramListLS> (false);
    ListRig::click (*list, Role::exportSingle);

    ASSERT_EQ (rig.chooser.requests.size(), 1u);
    const auto request = rig.chooser.requests.back();
    EXPECT_TRUE (request.forSaving);
    EXPECT_EQ (request.patterns, "*.ork8kprog");
    EXPECT_EQ (request.initialFile, rig.scratch.getChildFile ("cwd/REED 1.ork8kprog"));

    // Named differently from the suggestion, to show that the chosen path wins. After the import
    // the name is still REED 1, so it comes from the record and not from the file name.
    const auto target = rig.scratch.getChildFile ("out/reed.ork8kprog");
    rig.chooser.choose (target);

    juce::MemoryBlock file;
    ASSERT_TRUE (target.loadFileAsData (file));
    const auto* data = static_cast<const uint8_t*> (file.getData());
    // The least that a program with an assignment can take: the 16-byte header, the record and the
    // chunk's first 8 bytes. Checked before the pointer arithmetic below, which would otherwise
    // read past the end.
    ASSERT_GT (file.getSize(), 16u + ProgramRecord::size + 8u);
    EXPECT_EQ (std::memcmp (data, "OR8KProg", 8), 0);
    EXPECT_EQ (Bytes (data + 8, data + 16), (Bytes { 1, 0, 39, 0, 0, 0, 0, 135 }));
    EXPECT_EQ (Bytes (data + 16, data + 16 + ProgramRecord::size), edited);

    // The chunk follows the record directly. Its tag takes 4 bytes and the JSON text starts at
    // byte 8 and runs to the end of the file, so the text's length is the file size less 16, the
    // record and 8.
    const auto* chunk = data + 16 + ProgramRecord::size;
    EXPECT_EQ (std::memcmp (chunk, "ORS1", 4), 0);
    const auto json = juce::JSON::parse (juce::String::fromUTF8 ((const char*) chunk + 8, (int) (file.getSize() - 16 - ProgramRecord::size - 8)));
    EXPECT_EQ (json["file"].toString(), "Strings.sf2");
    EXPECT_EQ ((int) json["preset"], 41);

    rig.processor.setCurrentProgram (9);
    ListRig::click (*list, Role::importSingle);
    ASSERT_EQ (rig.chooser.requests.size(), 2u);
    EXPECT_FALSE (rig.chooser.requests.back().forSaving);
    // Taken while the chooser is open and before it is answered, so it shows slot 9 as the import
    // finds it.
    const auto slotBefore = recordBytes (rig.engine().getProgramRecord (9));
    rig.chooser.choose (target);

    // WRITE's question first; No leaves the slot as it was, Yes takes the file.
    for (const int answer : { 2, 1 })
    {
        // The first pass answers No and the second Yes. A question can be answered only once, so
        // the No branch starts the import again to give the second pass a question of its own.
        auto* question = findAlert (*list);
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getTitle(), "Write a program");
        EXPECT_EQ (question->getMessage(), "Are you sure to overwrite 009: " + rig.engine().getProgramName (9).trimEnd() + " -> REED 1 ?");
        EXPECT_EQ (question->getNumButtons(), 2);
        if (answer == 1)
            saveToGallery (*list, "LS-import-single-question");
        question->dismiss (answer);
        messageloop::deliverPending();

        if (answer == 2)
        {
            // No has to leave both halves of the slot alone: the record and the SoundFont
            // assignment.
            EXPECT_EQ (recordBytes (rig.engine().getProgramRecord (9)), slotBefore);
            EXPECT_TRUE (library->getAssignment (9).file.isEmpty());
            ListRig::click (*list, Role::importSingle);
            rig.chooser.choose (target);
        }
    }

    EXPECT_EQ (rig.processor.getCurrentProgram(), 9);
    EXPECT_EQ (recordBytes (rig.engine().getProgramRecord (9)), edited);
    EXPECT_EQ (library->getAssignment (9), (SoundFontAssignment { "Strings.sf2", 41 }));
    EXPECT_EQ (rig.bankFileRecord (9), edited) << "an import is saved at once";
}

TEST (ProgramList, ExportNamesNeverReachOutsideTheTemporaryFolder)
{
    struct Case { const char* name; const char* suggestion; };
    // Separators, wildcards and leading dots or tildes are dropped and the rest is kept: "A/B"
    // becomes AB and "C:\*?" becomes C. For ".." nothing is left, so the suggestion falls back to
    // Program.
    const Case cases[] = { { "../x", "x.ork8kprog" }, { "A/B", "AB.ork8kprog" }, { "..", "Program.ork8kprog" },
                           { "C:\\*?", "C.ork8kprog" }, { "~/x", "x.ork8kprog" } };

    for (const auto& c : cases)
    {
        // A new rig for each name, so the search through the scratch folder finds this case's file
        // alone.
        ListRig rig;
        rig.processor.changeProgramName (0, c.name);
        auto list = rig.open<OrnProgramListPT> (false);

        ListRig::click (*list, Role::exportSingle);
        ASSERT_EQ (rig.chooser.requests.size(), 1u) << c.name;
        EXPECT_EQ (rig.chooser.requests[0].initialFile.getFileName(), c.suggestion) << c.name;

        // One folder in the temporary place, holding one file of the suggested name; nothing
        // anywhere else.
        const auto written = rig.scratch.findChildFiles (juce::File::findFiles, true);
        // The search is recursive over the whole scratch folder, so a file that escaped into cwd
        // or out would be counted too. The assertion also guards the written[0] below.
        ASSERT_EQ (written.size(), 1) << c.name;
        EXPECT_EQ (written[0].getFileName(), c.suggestion);
        // Exactly one level deep: tmp, then a folder, then the file. A name that climbed upwards,
        // or that made a folder of its own, would fail here.
        EXPECT_EQ (written[0].getParentDirectory().getParentDirectory(), rig.scratch.getChildFile ("tmp")) << c.name;

        // Saving onto the suggestion's own temporary file keeps it.
        rig.chooser.choose (written[0]);
        // Source and target are the same file here, so an export that deleted the target before
        // copying, or the temporary file after it, would lose the program.
        EXPECT_TRUE (written[0].existsAsFile()) << c.name;
        EXPECT_EQ (findAlert (*list), nullptr) << c.name;
    }
}

TEST (ProgramList, ExportAllWritesTheStoredBankToTheChosenFile)
{
    ListRig rig;
    // Left unsaved on purpose: the export must hold the stored value and not this 91.
    rig.edit ([] (OrnEngine& e) { e.setParameter (79, 91); });
    auto list = rig.open<OrnProgramListLarge> (false);

    ListRig::click (*list, Role::exportAll);
    ASSERT_EQ (rig.chooser.requests.size(), 1u);
    EXPECT_EQ (rig.chooser.requests[0].patterns, "*.ork8kbank");
    EXPECT_TRUE (rig.chooser.requests[0].initialFile.getFileName().startsWith ("ORK8810 Bank "));

    const auto target = rig.scratch.getChildFile ("out/all.ork8kbank");
    // The chosen file already exists with other text, so the checks of its first bytes and its
    // bank also show that the old content was replaced.
    target.replaceWithText ("an older export");
    rig.chooser.choose (target);

    juce::MemoryBlock file;
    ASSERT_TRUE (target.loadFileAsData (file));
    ASSERT_GT (file.getSize(), (size_t) 16 + OrnEngine::bankSize);
    EXPECT_EQ (std::memcmp (file.getData(), "OR8KBank", 8), 0);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (file.getData()) + 16, rig.engine().getBankData(), OrnEngine::bankSize), 0)
        << "the stored programs, without the edit buffer's changes";
}

TEST (ProgramList, MoveExchangesNeighboursAndTheOrderSurvivesARestart)
{
    struct Case { int row; Role button; int other; };
    // Covers both directions, and the last pair of the bank: moving 126 down exchanges it with
    // 127, the highest slot.
    const Case cases[] = { { 10, Role::moveUp, 9 }, { 126, Role::moveDown, 127 }, { 1, Role::moveDown, 2 } };

    for (const auto& c : cases)
    {
        ListRig rig;
        auto* library = rig.processor.getSoundFontLibrary();
        // Pairs the record with its assignment, so one comparison shows that the two travelled
        // together.
        auto slot = [&] (int n) { return std::make_pair (recordBytes (rig.engine().getProgramRecord (n)), library->getAssignment (n)); };

        library->setAssignment (c.row, "Moved.sf2", 3);
        library->setAssignment (c.other, "Stays.sf2", 8);
        rig.processor.changeProgramName (c.other, "NEIGHBOUR");
        // Puts the starting order on disk, so the later check of the file can pass only if the
        // move itself was saved.
        ASSERT_TRUE (rig.processor.getUserBank().save().wasOk());

        auto list = rig.open<OrnProgramListLS> (false);
        list->getListBox()->selectRow (c.row);
        ASSERT_EQ (rig.processor.getCurrentProgram(), c.row);
        // Both slots are copied before the click; afterwards each must equal the other's copy.
        const auto moved = slot (c.row), other = slot (c.other);

        ListRig::click (*list, c.button);
        // Stands in for the list's timer, so that its refresh runs before the selection and row
        // texts are read.
        list->timerCallback();

        EXPECT_EQ (slot (c.other), moved) << c.row;
        EXPECT_EQ (slot (c.row), other) << c.row;
        EXPECT_EQ (rig.processor.getCurrentProgram(), c.other);
        EXPECT_EQ (list->getSelectedRow(), c.other) << "the selection travels with the program";
        // The neighbour now stands where the moved program was: for row 10 the text is "010:
        // NEIGHBOUR".
        EXPECT_EQ (list->getRowText (c.row), juce::String (c.row).paddedLeft ('0', 3) + ": NEIGHBOUR");
        EXPECT_EQ (rig.bankFileRecord (c.other), moved.first) << "the new order is saved at once";

        // The list goes before a second processor starts. The new processor has not seen the move,
        // so it must get the order and the assignments from what was saved.
        list.reset();
        ORNAudioProcessor restarted;
        EXPECT_EQ (recordBytes (restarted.getEngine().getProgramRecord (c.other)), moved.first) << c.row;
        EXPECT_EQ (recordBytes (restarted.getEngine().getProgramRecord (c.row)), other.first) << c.row;
        EXPECT_EQ (restarted.getSoundFontLibrary()->getAssignment (c.other), moved.second) << c.row;
        EXPECT_EQ (restarted.getSoundFontLibrary()->getAssignment (c.row), other.second) << c.row;
    }
}

TEST (ProgramList, MoveAtTheEndsOfTheBankChangesNothing)
{
    ListRig rig;
    auto list = rig.open<OrnProgramListPT> (false);
    const Bytes bankBefore (rig.engine().getBankData(), rig.engine().getBankData() + OrnEngine::bankSize);

    struct Case { int row; Role button; };
    // The two moves with no neighbour to exchange with. Selecting the row has already made it the
    // current program, so the current program must still be c.row after the click.
    for (const auto& c : { Case { 0, Role::moveUp }, Case { 127, Role::moveDown } })
    {
        list->getListBox()->selectRow (c.row);
        ListRig::click (*list, c.button);
        list->timerCallback();

        EXPECT_EQ (Bytes (rig.engine().getBankData(), rig.engine().getBankData() + OrnEngine::bankSize), bankBefore) << c.row;
        EXPECT_EQ (list->getSelectedRow(), c.row);
        EXPECT_EQ (rig.processor.getCurrentProgram(), c.row);
    }

    // With no row selected there is no program to move, and the button must leave the bank as it
    // is.
    list->getListBox()->deselectAllRows();
    ListRig::click (*list, Role::moveDown);
    EXPECT_EQ (Bytes (rig.engine().getBankData(), rig.engine().getBankData() + OrnEngine::bankSize), bankBefore) << "no selection";
}

TEST (ProgramList, AMoveAndAConfirmedWriteHaveTheProgramsStateSaved)
{
    // The standalone program installs the saver; here it only counts.
    int saves = 0;
    // The saver is static, so it would outlive this test while holding a reference to a local
    // counter.
    ORNAudioProcessor::setStandaloneStateSaver ([&saves] { ++saves; });
    // Takes the saver out again even when an ASSERT leaves the test early. Its place matters:
    // locals die in reverse order, so the rig and the screen go first, then the saver, and the
    // counter last.
    struct Uninstall { ~Uninstall() { ORNAudioProcessor::setStandaloneStateSaver ({}); } } uninstall;

    ListRig rig;
    OrnMainMobileLSComponent screen (rig.processor);
    messageloop::deliverPending();

    {
        auto list = rig.open<OrnProgramListLS> (false);
        list->getListBox()->selectRow (10);
        // Counted from here because opening the list and selecting a row may have saved as well;
        // only the move's own save is to be measured.
        const int before = saves;
        ListRig::click (*list, Role::moveUp);
        list->timerCallback();
        EXPECT_EQ (saves, before + 1) << "a move";
    }

    screen.showProgramList (true, true);
    auto* list = rig.listOf (screen);
    ASSERT_NE (list, nullptr);
    rig.prepare (*list);
    list->getListBox()->selectRow (5);
    list->getNameEditor()->setText ("FLUTE 2");
    ListRig::click (*list, Role::write);
    auto* alert = findAlert (*list);
    ASSERT_NE (alert, nullptr);

    // Read while the question is open, so anything saved before the Yes does not count.
    const int before = saves;
    alert->dismiss (1);
    messageloop::deliverPending();
    EXPECT_EQ (screen.getProgramList(), nullptr);
    EXPECT_EQ (saves, before + 1) << "a confirmed write";
}

TEST (ProgramList, KeyboardQueuesNoteAndBreathOnChannelOne)
{
    ListRig rig;
    auto list = rig.open<OrnProgramListLS> (false);
    // Throws away what opening the list queued.
    rig.queued();

    // Played on channel 5, yet the expected status bytes are 0x90, 0xb0 and 0x80, all channel 1:
    // the list ignores the channel of its keyboard state.
    list->getKeyboardState().noteOn (5, 64, 1.0f);
    list->getKeyboardState().noteOff (5, 64, 0.5f);

    // The breath of 100 follows the note on, and 0 follows the release of the only held key. The
    // release velocity of 0.5 becomes 63, as 63.5 is cut down.
    const std::vector<std::array<int, 3>> expected { { 0x90, 64, 0x7f }, { 0xb0, 2, 100 }, { 0x80, 64, 63 }, { 0xb0, 2, 0 } };
    EXPECT_EQ (rig.queued(), expected);
}

TEST (ProgramList, SelectionFollowsAMidiProgramChangeWithinTwoTicks)
{
    ListRig rig;
    auto list = rig.open<OrnProgramListPT> (false);
    ASSERT_EQ (list->getSelectedRow(), 0);

    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 20), 0);
    rig.processor.processBlock (audio, midi);
    // The processor has changed already, but the list learns of it only at its next refresh, which
    // is what the loop below measures.
    ASSERT_EQ (rig.processor.getCurrentProgram(), 20);

    // Stops early once the row is right, so one tick or two will pass and a third is never given.
    for (int tick = 0; tick < 2 && list->getSelectedRow() != 20; ++tick)
        list->timerCallback();

    EXPECT_EQ (list->getSelectedRow(), 20);
    // Being selected is not enough, the row must also be scrolled into view. Passing false leaves
    // the scroll position out of the row's rectangle, so it can be compared with the view area.
    EXPECT_TRUE (list->getListBox()->getViewport()->getViewArea().intersects (list->getListBox()->getRowPosition (20, false)));
}

TEST (ProgramList, BrowsingLoadsOnlyWhatIsChosenAndEscapeLoadsNothing)
{
    ListRig rig;
    OrnMainMobileLSComponent screen (rig.processor);
    // An unsaved edit serves as a probe: any reload of the program would clear the modified flag
    // checked below.
    rig.edit ([] (OrnEngine& e) { e.setParameter (79, 12); });
    const auto programChanges = rig.processor.getProgramChangeCount();

    screen.showProgramList (true, false);
    auto* list = rig.listOf (screen);
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getSelectedRow(), 0);
    EXPECT_TRUE (rig.engine().isEditBufferModified()) << "opening the list reloads nothing";

    list->getListBox()->selectRow (3);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 3) << "a click plays the row";

    // The click on row 3 has loaded a fresh program, so the probe is set again for Escape.
    rig.edit ([] (OrnEngine& e) { e.setParameter (79, 13); });
    const auto changesAfterClick = rig.processor.getProgramChangeCount();
    // The result must be true, meaning that the key was used up and goes no further.
    EXPECT_TRUE (list->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    messageloop::deliverPending();
    EXPECT_EQ (screen.getProgramList(), nullptr);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 3);
    EXPECT_EQ (rig.processor.getProgramChangeCount(), changesAfterClick) << "Escape loads nothing";
    EXPECT_TRUE (rig.engine().isEditBufferModified());
    // Shows that the counter does move when a program is loaded; without this, the equal counts
    // after Escape would prove nothing.
    EXPECT_GT (changesAfterClick, programChanges);

    // Return plays the selected row and closes the list; in write mode it only asks.
    screen.showProgramList (true, false);
    // Fetched again, because Escape destroyed the list that the pointer named.
    list = rig.listOf (screen);
    list->returnKeyPressed (3);
    messageloop::deliverPending();
    EXPECT_EQ (screen.getProgramList(), nullptr);
    // Row 3 was current already, so the program number cannot show the reload; the edit made
    // before Escape being gone does.
    EXPECT_FALSE (rig.engine().isEditBufferModified()) << "Return loads the row again";

    screen.showProgramList (true, true);
    list = rig.listOf (screen);
    list->getListBox()->selectRow (8);
    // The same key in write mode opens the question and loads nothing: the list stays, and the
    // current program is still 3 although row 8 is selected.
    list->returnKeyPressed (8);
    messageloop::deliverPending();
    ASSERT_EQ (rig.listOf (screen), list);
    ASSERT_NE (findAlert (*list), nullptr);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 3);
}

TEST (ProgramList, NameEditorTakesTenStorableCharacters)
{
    ListRig rig;
    auto list = rig.open<OrnProgramListLS> (true);
    auto* editor = list->getNameEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), rig.engine().getProgramName (0));

    struct Case { juce::String typed, kept; };
    // Eleven letters are cut to ten, the accented letter is dropped while the tilde after it is
    // kept, and the yen sign is kept. The literals are split because a hex escape takes in every
    // hex digit that follows: without the break, the B would become part of the byte before it.
    const Case cases[] = { { "ABCDEFGHIJK", "ABCDEFGHIJ" }, { juce::String::fromUTF8 ("A\xc3\xa9" "B~"), "AB~" },
                           { juce::String::fromUTF8 ("\xc2\xa5" "100"), juce::String::fromUTF8 ("\xc2\xa5" "100") } };

    for (const auto& c : cases)
    {
        editor->setText ({});
        // Inserted as typing would be, because JUCE applies the editor's input filter to inserted
        // text but not to setText, which is used above only to empty it.
        editor->insertTextAtCaret (c.typed);
        EXPECT_EQ (editor->getText(), c.kept);
    }
}

TEST (ProgramList, LayoutsShowTheirModesControlsAndColours)
{
    ListRig rig;
    const std::vector<Role> writeRoles { Role::close, Role::hint, Role::listBox, Role::nameCaption, Role::nameEditor, Role::write };

    for (const auto layout : { Layout::landscape, Layout::portrait, Layout::large })
    {
        for (const bool writeMode : { false, true })
        {
            auto list = makeList (rig.processor, layout, writeMode);
            const auto size = OrnProgramListLayout::designSize (layout);
            // The list takes its design size on its own, without a parent to lay it out.
            ASSERT_EQ (list->getBounds(), juce::Rectangle<int> (0, 0, size.x, size.y));
            const auto where = juce::String (layoutName (layout)) + (writeMode ? " write" : " browse");

            // Counts through the enum by number, so it reaches every role only as long as keyboard
            // is the last one. A role added after it would go unchecked.
            for (int r = 0; r <= (int) Role::keyboard; ++r)
            {
                const auto role = (Role) r;
                auto* c = list->findRole (role);
                // The tape export is built in the large layout alone; in the other two findRole
                // must give null.
                const bool exists = role != Role::tapeExport || layout == Layout::large;
                ASSERT_EQ (c != nullptr, exists) << where << " role " << r;
                if (c == nullptr)
                    continue;

                const bool writeOnly = role == Role::nameCaption || role == Role::nameEditor || role == Role::write;
                const bool shared = role == Role::close || role == Role::hint || role == Role::listBox;
                // Shared controls show in both modes. The rest show when their kind matches the
                // mode: WRITE is write-only, so it is hidden in browse mode, while an import
                // button is not, so it is hidden in write mode.
                EXPECT_EQ (c->isVisible(), shared || writeOnly == writeMode) << where << " role " << r;
            }

            auto* hint = dynamic_cast<juce::Label*> (list->findRole (Role::hint));
            EXPECT_EQ (hint->getText(), writeMode ? OrnProgramListBase::writeHint : OrnProgramListBase::browseHint) << where;

            // The landscape list keeps the browse colour in write mode; the other two change.
            const bool red = writeMode && layout != Layout::landscape;
            // Painted at scale 1, so a pixel's position in the image is the same as its position
            // in the list.
            const auto image = list->createComponentSnapshot (list->getLocalBounds(), true, 1.0f);
            EXPECT_EQ (image.getPixelAt (4, 56).getARGB(), red ? OrnProgramListBase::writeColour : OrnProgramListBase::browseColour) << where;

            const auto box = list->getListBox()->getBounds();
            // In portrait the box depends on the mode: a write list has no keyboard or file
            // buttons, so the box starts at y 96 instead of 208 and is 440 high instead of 344.
            // The other layouts use one box for both modes.
            if (layout == Layout::portrait)
                EXPECT_EQ (box, writeMode ? juce::Rectangle<int> (16, 96, 288, 440) : juce::Rectangle<int> (16, 208, 288, 344)) << where;
            else
                EXPECT_EQ (box, OrnProgramListLayout::boundsFor (layout, Role::listBox, size.x, size.y)) << where;
        }
    }
}

TEST (ProgramList, RowsPaintTheirBandsLinesAndSelection)
{
    ListRig rig;
    auto list = rig.open<OrnProgramListLS> (false);

    // Paints a row on opaque black, so the translucent band and lines give colours that can be
    // worked out in advance.
    auto paintRow = [&] (int row, bool selected)
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        list->paintListBoxItem (row, g, 200, 40, selected);
        return image;
    };

    // The one-pixel lines lie on the last pixel row and column's centre line, so each covers
    // half of that pixel and half of its neighbour.
    const auto band = juce::Colours::black.overlaidWith (juce::Colour (OrnProgramListBase::bandColour));
    // Half the opacity stands for half the coverage. It is laid over black for a plain row and
    // over the band for a banded one, in the order in which the row paints them.
    const auto halfLine = juce::Colour (OrnProgramListBase::rowLineColour).withMultipliedAlpha (0.5f);
    const auto line = juce::Colours::black.overlaidWith (halfLine);
    const auto lineOnBand = band.overlaidWith (halfLine);

    struct Spot { int row; bool selected; int x, y; juce::Colour colour; };
    // Row 0 has the band and row 1 has none. In a row of 200 by 40, y 39 is the bottom line and x
    // 199 the line at the right. The selected row 4 shows its own colour even at y 39, so the
    // selection covers the line too.
    const Spot spots[] = { { 0, false, 150, 3, band }, { 1, false, 150, 3, juce::Colours::black },
                           { 0, false, 150, 39, lineOnBand }, { 1, false, 150, 39, line },
                           { 1, false, 199, 3, line }, { 4, true, 150, 3, juce::Colour (OrnProgramListBase::selectedRowColour) },
                           { 4, true, 150, 39, juce::Colour (OrnProgramListBase::selectedRowColour) } };

    for (const auto& s : spots)
    {
        const auto pixel = paintRow (s.row, s.selected).getPixelAt (s.x, s.y);
        // Blending rounds each colour channel, so a difference of up to 2 is let through.
        EXPECT_NEAR (pixel.getRed(), s.colour.getRed(), 2) << s.row << " at " << s.x << "," << s.y;
        EXPECT_NEAR (pixel.getGreen(), s.colour.getGreen(), 2) << s.row << " at " << s.x << "," << s.y;
        EXPECT_NEAR (pixel.getBlue(), s.colour.getBlue(), 2) << s.row << " at " << s.x << "," << s.y;
    }

    EXPECT_EQ (list->getRowText (7), "007: " + rig.engine().getProgramName (7));
}

TEST (ProgramList, TutorialFindsTheListAndPutsItsCardAboveTheKeyboard)
{
    ListRig rig;
    OrnMainMobileLSComponent screen (rig.processor);
    // With no list open there is nothing to point at, and an empty rectangle says so.
    EXPECT_TRUE (screen.getTargetHighlightBounds ("preset-list").isEmpty());

    screen.showProgramList (true, false);
    EXPECT_EQ (screen.getCurrentPlace(), "programList");
    EXPECT_EQ (screen.getTargetHighlightBounds ("preset-list"), juce::Rectangle<int> (14, 62, 292, 244));
    EXPECT_EQ (screen.getTargetCardBounds ("preset-list"), juce::Rectangle<int> (56, 160, 420, 96));
    // A target that is not part of the list gets no card position from it, even while the list is
    // open.
    EXPECT_TRUE (screen.getTargetCardBounds ("buffer-size").isEmpty());
    screen.showProgramList (false, false);

    screen.showProgramList (true, true);
    EXPECT_EQ (screen.getCurrentPlace(), "programWrite");
    EXPECT_TRUE (screen.getTargetCardBounds ("preset-list").isEmpty()) << "a write list has no keyboard";
}

TEST (ProgramList, GalleryOfEveryLayoutInBothModes)
{
    ListRig rig;
    rig.processor.changeProgramName (0, "FLUTE");

    // Both screens share one processor, and a list is closed before the next screen opens its own.
    OrnMainMobileLSComponent landscape (rig.processor);
    OrnMainMobilePTComponent portrait (rig.processor);

    for (const bool writeMode : { false, true })
    {
        const juce::String mode = writeMode ? "write" : "browse";

        // The casts give the braced list one element type; pointers to two different classes would
        // not form one.
        for (OrnMobileEditorBase* screen : { (OrnMobileEditorBase*) &landscape, (OrnMobileEditorBase*) &portrait })
        {
            screen->showProgramList (true, writeMode);
            auto* list = rig.listOf (*screen);
            ASSERT_NE (list, nullptr);
            const auto name = juce::String (layoutName (list->getLayout())) + "-" + mode;
            saveToGallery (*screen, name);

            if (writeMode)
            {
                // Leaves the question open for the picture. It is never answered, so slot 5 is not
                // written, and the list is closed with the alert still on it.
                list->getListBox()->selectRow (5);
                list->getNameEditor()->setText ("FLUTE 2");
                ListRig::click (*list, Role::write);
                ASSERT_NE (findAlert (*list), nullptr);
                saveToGallery (*screen, name + "-confirm");
            }

            screen->showProgramList (false, writeMode);
        }

        // The large list is made on its own here, without a screen around it.
        auto large = makeList (rig.processor, Layout::large, writeMode);
        saveToGallery (*large, "Large-" + mode);
    }
}

TEST (ProgramList, OnScreenTheRowsTakeTheKeys)
{
    ListRig rig;
    OrnMainMobilePTComponent screen (rig.processor);
    // Puts the screen in a window of its own: without a peer it could not take the keyboard focus,
    // and there would be nothing to send key presses through.
    screen.addToDesktop (0);
    screen.setVisible (true);
    auto* peer = screen.getPeer();
    ASSERT_NE (peer, nullptr);

    screen.showProgramList (true, false);
    auto* list = rig.listOf (screen);
    ASSERT_NE (list, nullptr);
    // Passing true accepts focus in a child too, since the focus may be on a component inside the
    // list box.
    EXPECT_TRUE (list->getListBox()->hasKeyboardFocus (true));

    // Sent through the window and not to the list, so the key takes the real path by way of the
    // focused component. From row 0, Down selects and plays row 1.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (rig.processor.getCurrentProgram(), 1) << "the cursor keys browse";

    // The focus is in the rows, so Escape has to get from there to the list, which closes itself.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    messageloop::deliverPending();
    EXPECT_EQ (screen.getProgramList(), nullptr);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 1);
}

TEST (ProgramList, ImportAndTapeButtonsStartTheirFlowsAndKeepTheListOpen)
{
    ListRig rig;
    auto list = rig.open<OrnProgramListLarge> (false);

    struct Case { Role button; const char* patterns; };
    const Case choosers[] = { { Role::importSingle, "*.ork8kprog" }, { Role::importAll, "*.ork8kbank" },
                              { Role::tapeImport, "*.wav;*.mp3;*.m4a;*.aac;*.aif;*.aiff" } };

    for (const auto& c : choosers)
    {
        // The rig is shared by the three cases, so the count is compared with the one before the
        // click.
        const auto before = rig.chooser.requests.size();
        ListRig::click (*list, c.button);
        ASSERT_EQ (rig.chooser.requests.size(), before + 1) << c.patterns;
        EXPECT_FALSE (rig.chooser.requests.back().forSaving);
        EXPECT_EQ (rig.chooser.requests.back().patterns, c.patterns);
        // An empty File is how a chooser reports that it was cancelled.
        rig.chooser.choose ({});
        EXPECT_EQ (findAlert (*list), nullptr) << "a cancelled chooser says nothing";
    }

    ListRig::click (*list, Role::tapeExport);
    auto* question = findAlert (*list);
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getTitle(), OrnTapeFlows::exportTitle);
    EXPECT_EQ (question->getMessage(), OrnTapeFlows::exportQuestion);

    // A chosen file that is no program file is reported on the outermost component.
    const auto notAProgram = rig.scratch.getChildFile ("out/text.ork8kprog");
    notAProgram.replaceWithText ("not a program");
    // The last button closes the question without starting an export. It has to be gone before the
    // import, or findAlert could return it in place of the error.
    question->dismiss (question->getNumButtons());
    messageloop::deliverPending();
    ListRig::click (*list, Role::importSingle);
    rig.chooser.choose (notAProgram);
    // This list has no parent, so it is the outermost component itself and the alert is found in
    // it.
    auto* error = findAlert (*list);
    ASSERT_NE (error, nullptr);
    EXPECT_EQ (error->getTitle(), OrnProgramFileFlows::loadProgramFailedTitle);
}

TEST (ProgramList, ImportAllBringsTheBanksSoundFontChoicesToAFreshDataFolder)
{
    const auto sine = orktest::buildSimpleSoundFont2();
    // Writes into the folder of the rig that exists at the time, so it must be called after a
    // ListRig is built.
    const auto putInLibrary = [&sine] (const char* name)
    {
        ASSERT_TRUE (OrnSoundFontLibrary::getSoundFontsFolder().getChildFile (name).replaceWithData (sine.data(), sine.size()));
    };

    // One machine exports its bank; two programs use a SoundFont that the other will not have.
    juce::MemoryBlock exported;
    {
        // This rig ends with the block, and its folder with it; only the bytes in exported reach
        // the second machine.
        ListRig rig;
        putInLibrary ("Sine.sf2");
        putInLibrary ("Gone.sf2");
        auto* library = rig.processor.getSoundFontLibrary();
        library->setAssignment (3, "Sine.sf2", 0);
        // Two programs share the file, with different presets, so the message can be checked for
        // naming it once.
        library->setAssignment (70, "Gone.sf2", 2);
        library->setAssignment (71, "Gone.sf2", 5);

        auto list = rig.open<OrnProgramListLS> (false);
        ListRig::click (*list, Role::exportAll);
        const auto target = rig.scratch.getChildFile ("out/backup.ork8kbank");
        rig.chooser.choose (target);
        ASSERT_TRUE (target.loadFileAsData (exported));
    }

    // A fresh data folder with choices of its own, which the bank's replace.
    ListRig rig;
    putInLibrary ("Sine.sf2");
    auto* library = rig.processor.getSoundFontLibrary();
    // The bank has no choice for program 5, so the import must remove this one and not just add
    // its own.
    library->setAssignment (5, "Local.sf2", 1);
    // Makes an imported slot the current program before the import, to check that the edit
    // selection follows the new choice as well.
    rig.processor.setCurrentProgram (3);
    const auto backup = rig.scratch.getChildFile ("out/backup.ork8kbank");
    ASSERT_TRUE (backup.replaceWithData (exported.getData(), exported.getSize()));

    auto list = rig.open<OrnProgramListLS> (false);
    ListRig::click (*list, Role::importAll);
    rig.chooser.choose (backup);
    auto* question = findAlert (*list);
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getTitle(), OrnProgramFileFlows::confirmTitle);
    question->dismiss (1);
    messageloop::deliverPending();

    const std::map<int, SoundFontAssignment> expected { { 3, { "Sine.sf2", 0 } }, { 70, { "Gone.sf2", 2 } }, { 71, { "Gone.sf2", 5 } } };
    // The whole map is compared, so a leftover choice for program 5 would fail. The choices for
    // the missing file are kept too, not dropped.
    EXPECT_EQ (library->getAssignments(), expected);
    const auto edit = library->getEditSelection();
    EXPECT_EQ (edit.program, 3) << "the current program plays its imported choice";
    EXPECT_EQ (edit.assignment, (SoundFontAssignment { "Sine.sf2", 0 }));

    // The missing file is named once, however many programs use it.
    auto* said = findAlert (*list);
    ASSERT_NE (said, nullptr);
    EXPECT_EQ (said->getTitle(), OrnProgramFileFlows::missingSoundFontsTitle);
    // The fixed message, then the file on a line of its own. Sine.sf2 is in the library, so it is
    // not listed.
    EXPECT_EQ (said->getMessage(), juce::String (OrnProgramFileFlows::missingSoundFontsMessage) + "\nGone.sf2");
    saveToGallery (*list, "LS-import-missing-soundfonts");
    said->dismiss (1);
    messageloop::deliverPending();
    EXPECT_EQ (findAlert (*list), nullptr);

    list.reset();
    ORNAudioProcessor restarted;
    EXPECT_EQ (restarted.getSoundFontLibrary()->getAssignments(), expected) << "the imported choices are saved";

    // A bank from a writer without SoundFonts brings programs only: the choices stay.
    juce::MemoryOutputStream programsOnly;
    // Passing null leaves the SoundFont choices out of the file. This is different from a bank
    // with an empty set of them, and the import must tell that the file says nothing about
    // choices.
    ASSERT_TRUE (OrnBankFile::write (programsOnly, rig.engine().getBankData(), OrnBankFile::getWriterVersion(), nullptr));
    ASSERT_TRUE (backup.replaceWithData (programsOnly.getData(), programsOnly.getDataSize()));
    auto again = rig.open<OrnProgramListLS> (false);
    ListRig::click (*again, Role::importAll);
    rig.chooser.choose (backup);
    // Yes to the question whether to replace the bank. No second alert may follow, as the file
    // names no SoundFont that could be missing.
    findAlert (*again)->dismiss (1);
    messageloop::deliverPending();
    EXPECT_EQ (library->getAssignments(), expected);
    EXPECT_EQ (findAlert (*again), nullptr);
}

TEST (ProgramList, AWriteTheBankFileCannotTakeIsSaidAndStoresNothing)
{
    // Into another slot, and into the current program's own.
    for (const int row : { 5, 0 })
    {
        SCOPED_TRACE (row);
        ListRig rig;
        OrnMainMobileLSComponent screen (rig.processor);
        messageloop::deliverPending();

        auto* library = rig.processor.getSoundFontLibrary();
        library->setAssignment (5, "Old.sf2", 1);
        // Saved once while the folder still works, so there is a bank file whose bytes can be
        // compared after the failure.
        ASSERT_TRUE (rig.processor.getUserBank().save());
        juce::MemoryBlock fileBefore;
        ASSERT_TRUE (rig.processor.getUserBank().getUserBankFile().loadFileAsData (fileBefore));

        // Unsaved edits of program 0, its SoundFont choice among them.
        rig.processor.selectSoundFontPreset ("Pick.sf2", 2);
        rig.edit ([] (OrnEngine& e) { e.setParameter (79, 77); });
        // Everything that a write changes is copied here: the bank, the edit buffer, the
        // assignments and the edit selection. After the failure each must be as it was.
        const Bytes bankBefore (rig.engine().getBankData(), rig.engine().getBankData() + OrnEngine::bankSize);
        const auto editBefore = recordBytes (rig.engine().getEditBuffer());
        const auto assignmentsBefore = library->getAssignments();
        const auto selectionBefore = library->getEditSelection();

        screen.showProgramList (true, true);
        auto* list = rig.listOf (screen);
        ASSERT_NE (list, nullptr);
        rig.prepare (*list);

        // The data folder's place is taken by a file: no bank file can be written there, even
        // for root, whom permissions do not stop.
        const auto dataFolder = rig.processor.getUserBank().getUserBankFile().getParentDirectory();
        const auto blocker = rig.root.get().getChildFile ("blocker");
        ASSERT_TRUE (blocker.replaceWithText ("a file"));
        // A folder below a plain file can never be created, so the save must fail. From here
        // getUserBankFile points to this place, which is why dataFolder was kept beforehand.
        rig.processor.getUserBank().setDataFolder (blocker.getChildFile ("data"));

        list->getListBox()->selectRow (row);
        list->getNameEditor()->setText ("NEW NAME");
        ListRig::click (*list, Role::write);
        // The player has said Yes, so the failure happens in the save itself and not at the
        // question.
        findAlert (*list)->dismiss (1);
        messageloop::deliverPending();

        ASSERT_EQ (rig.listOf (screen), list) << "the list stays open";
        auto* said = findAlert (screen);
        ASSERT_NE (said, nullptr);
        EXPECT_EQ (said->getTitle(), "Error");
        // What failed and why, then what to do.
        EXPECT_TRUE (said->getMessage().startsWith ("The program could not be saved in the user bank \"UserPresets.ork8kbank\": ")) << said->getMessage();
        EXPECT_TRUE (said->getMessage().contains ("does not exist or is no folder")) << said->getMessage();
        EXPECT_TRUE (said->getMessage().endsWith (OrnProgramListBase::saveFailedMessage)) << said->getMessage();

        EXPECT_EQ (Bytes (rig.engine().getBankData(), rig.engine().getBankData() + OrnEngine::bankSize), bankBefore);
        // For row 5 this shows that the failed write has not moved to the new slot.
        EXPECT_EQ (rig.processor.getCurrentProgram(), 0);
        EXPECT_EQ (recordBytes (rig.engine().getEditBuffer()), editBefore) << "the edits stay, under the old name";
        EXPECT_EQ (library->getAssignments(), assignmentsBefore);
        const auto selection = library->getEditSelection();
        EXPECT_EQ (selection.program, selectionBefore.program);
        EXPECT_EQ (selection.assignment, selectionBefore.assignment);
        juce::MemoryBlock fileAfter;
        // Read through the kept folder, since the bank's own path now leads to the blocked place.
        ASSERT_TRUE (dataFolder.getChildFile ("UserPresets.ork8kbank").loadFileAsData (fileAfter));
        EXPECT_EQ (fileAfter, fileBefore);
        saveToGallery (screen, "LS-write-failed-" + juce::String (row));

        // Once the folder takes files again, the same WRITE goes through, however long the
        // player took to read the alert: the list's refresh must leave the chosen row alone.
        said->dismiss (1);
        // The condition is never true, so this just lets the message loop run for 120 ms, giving
        // the list's timer time to tick. The row and the name are not set again afterwards, so the
        // second WRITE depends on both having lasted.
        messageloop::runUntil ([] { return false; }, 120);
        rig.processor.getUserBank().setDataFolder (dataFolder);
        ListRig::click (*list, Role::write);
        findAlert (*list)->dismiss (1);
        messageloop::deliverPending();

        EXPECT_EQ (screen.getProgramList(), nullptr);
        EXPECT_EQ (rig.processor.getCurrentProgram(), row);
        EXPECT_EQ (rig.engine().getProgramName (row), "NEW NAME");
        EXPECT_EQ (rig.bankFileRecord (row), recordBytes (rig.engine().getProgramRecord (row)));
        // The choice made for program 0 before the failure goes with the write into the chosen
        // row, replacing Old.sf2 when that row is 5.
        EXPECT_EQ (library->getAssignment (row), (SoundFontAssignment { "Pick.sf2", 2 }));
    }
}

TEST (ProgramList, SaveDialogsAskBeforeReplacingAFileAndOpenDialogsDoNot)
{
    ListRig rig;
    // The large layout is used because the tape export exists only there.
    auto list = rig.open<OrnProgramListLarge> (false);

    // The system's dialog as the product opens it, stopped where the framework would show it.
    std::vector<int> launched;
    // The function given here takes the place of showing the dialog: it notes the flags and
    // completes at once with nothing chosen, so the flow ends as if the player had cancelled.
    list->setFileChooser (std::make_unique<OrnJuceFileChooser> (
        [&launched] (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> completion)
        {
            launched.push_back (flags);
            completion (chooser);   // dismissed
        }));

    struct Case { Role button; bool saves; };
    const Case cases[] = { { Role::exportSingle, true }, { Role::exportAll, true }, { Role::tapeExport, true },
                           { Role::importSingle, false }, { Role::importAll, false }, { Role::tapeImport, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.button);
        const auto before = launched.size();
        ListRig::click (*list, c.button);

        // The tape is asked for its half and encoded before its dialog opens.
        if (auto* question = findAlert (*list))
        {
            // Button 1 goes on with the tape export. The dialog opens only after the encoding,
            // which can take a while, so the loop runs until a launch is noted, for at most 20
            // seconds.
            question->dismiss (1);
            ASSERT_TRUE (messageloop::runUntil ([&] { return launched.size() > before; }, 20000));
        }

        // Exactly one dialog per click; the flags read next belong to this case.
        ASSERT_EQ (launched.size(), before + 1);
        const int flags = launched.back();
        // The warning about an existing file goes with saving: a save dialog must have it, and an
        // open dialog, which replaces nothing, must not. The two modes are checked apart, so a
        // dialog with both or neither fails.
        EXPECT_EQ ((flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0, c.saves);
        EXPECT_EQ ((flags & juce::FileBrowserComponent::saveMode) != 0, c.saves);
        EXPECT_EQ ((flags & juce::FileBrowserComponent::openMode) != 0, ! c.saves);
        EXPECT_NE (flags & juce::FileBrowserComponent::canSelectFiles, 0);
    }
}
