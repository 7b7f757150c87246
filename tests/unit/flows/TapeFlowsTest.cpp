/*
 * Takes OrnTapeFlows through whole exports and imports, with FlowRig standing in for the alerts,
 * the file chooser and the message queue, so each test gives the user's answers itself. An export
 * goes from the bank question through encoding into a temporary WAV to the save chooser, which
 * moves the file or drops it. An import goes from the chooser through decoding to two questions,
 * and only then touches the bank. Expected bytes come from the same tape conversion functions, so
 * these tests check which programs travel and where they land rather than the tape format itself.
 */
#include <gtest/gtest.h>

#include "FlowTestRig.h"
#include "TapeDecoder.h"
#include "TapeDump.h"
#include "TapeEncoder.h"
#include "OrnTapeFlows.h"

namespace
{
    // Gives the tape conversion the parameter ranges of a live engine. It holds only a reference,
    // so the engine must outlive it.
    class Limits : public TapeParameterLimits
    {
    public:
        explicit Limits (const OrnEngine& e) : engine (e) {}
        int getParameterMin (int i) const override { return engine.getParameterMin (i); }
        int getParameterMax (int i) const override { return engine.getParameterMax (i); }
        int getParameterDefault (int i) const override { return engine.getParameterDefault (i); }
        const OrnEngine& engine;
    };

    /** The dump of programs base..base+63 as the player hears them. */
    std::vector<uint8_t> expectedDump (const OrnEngine& engine, int base)
    {
        std::vector<uint8_t> dump ((size_t) TapeBankDump::size);
        // The current program is read from the edit buffer and the others from the bank. With base
        // 64 and program 70 current, 70 comes with its unsaved edits while 64 to 69 and 71 to 127
        // come as stored.
        const bool built = buildTapeDump ([&engine] (int n) -> const uint8_t*
        {
            return n == engine.getCurrentProgramIndex() ? engine.getEditBuffer().bytes : engine.getProgramRecord (n).bytes;
        }, dump.data(), base);
        EXPECT_TRUE (built);
        return dump;
    }

    // WAV header numbers are little-endian. Putting them together byte by byte works on any host
    // and at any alignment.
    uint32_t le32 (const uint8_t* p) { return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24); }
    int le16 (const uint8_t* p) { return p[0] | (p[1] << 8); }

    struct TapeFlowFixture : ::testing::Test
    {
        FlowRig rig;
        // Declared after the rig because it is built from the rig's context; members are destroyed
        // in reverse order, so the flows go first.
        OrnTapeFlows flows { rig.context };

        /** Answers the bank question and waits for the encoder. */
        void exportAndWait (int answer)
        {
            // Answers count the buttons from 1: 1 is 0-63, 2 is 64-127 and 3 is Cancel. Pass only
            // 1 or 2 here, since the helper goes on to wait for the progress window to close. A
            // failed ASSERT leaves only this helper, not the test that called it.
            flows.exportTape();
            ASSERT_EQ (rig.alerts.questions.size(), 1u);
            rig.alerts.answer (answer);
            ASSERT_NE (rig.alerts.progress, nullptr);
            ASSERT_TRUE (rig.posted.pumpUntil ([this] { return rig.alerts.progress->closed; }));
        }

        juce::File writeRecording (const std::vector<uint8_t>& dump, const juce::String& name)
        {
            juce::MemoryBlock wav;
            juce::String error;
            EXPECT_TRUE (encodeTapeDump (dump.data(), dump.size(), wav, error, nullptr, {}));
            const auto file = rig.scratch.getChildFile ("out").getChildFile (name);
            file.replaceWithData (wav.getData(), wav.getSize());
            return file;
        }
    };
}

TEST_F (TapeFlowFixture, ExportWritesTheHalfBankAsTheWavThatDecodesBackToItsDump)
{
    // Program 70 is current and edited: its record carries the edits.
    rig.edit ([] (OrnEngine& e)
    {
        e.selectProgram (70);
        e.setProgramName (70, "EDITED");
        for (int i = 0; i < 40; ++i)
            e.setParameter (i, e.getParameterMax (i));
    });
    // Taken after the edits and before the export, so it holds program 70 as it stands in the edit
    // buffer.
    const auto expected = expectedDump (rig.engine, 64);

    exportAndWait (2);
    const auto& question = rig.alerts.answered[0];
    EXPECT_EQ (question.title, "Export ZEL4400 tape");
    EXPECT_EQ (question.message, "Export which program bank as an ZEL4400 tape WAV?");
    EXPECT_EQ (question.buttons, (juce::StringArray { "0-63", "64-127", "Cancel" }));
    EXPECT_EQ (rig.alerts.progressTitle, "Export ZEL4400 tape");
    EXPECT_EQ (rig.alerts.progressMessage, "Encoding tape audio...");
    ASSERT_FALSE (rig.alerts.progress->values.empty());
    EXPECT_DOUBLE_EQ (rig.alerts.progress->values.back(), 1.0);
    EXPECT_TRUE (rig.alerts.errors.empty());

    ASSERT_EQ (rig.chooser.requests.size(), 1u);
    const auto request = rig.chooser.requests[0];
    EXPECT_EQ (request.title, "Choose a file to save...");
    EXPECT_EQ (request.patterns, "*.wav");
    EXPECT_TRUE (request.forSaving);
    // The suggested name is built from the bank range and the time, which can be compared as fixed
    // text only because the rig's clock stands still. Hyphens separate the time because Windows
    // allows no colon in a file name.
    EXPECT_EQ (request.initialFile, rig.scratch.getChildFile ("cwd/ZEL4400 64-127 15 Dec 2026 14-03-05.wav"));

    const auto target = rig.scratch.getChildFile ("out/tape.wav");
    // A file already at the target has to be replaced as a whole; the exact size and header
    // checked below leave no room for remains of the old text.
    target.replaceWithText ("an older recording");
    rig.chooser.choose (target);
    EXPECT_TRUE (rig.alerts.errors.empty());

    juce::MemoryBlock wav;
    ASSERT_TRUE (target.loadFileAsData (wav));
    // The header takes 44 bytes, which leaves 9167224 bytes of audio. At 2 bytes a sample that is
    // 4583612 samples, or about 104 seconds at 44100 Hz.
    ASSERT_EQ (wav.getSize(), 9167268u);
    const auto* b = static_cast<const uint8_t*> (wav.getData());
    EXPECT_EQ (std::memcmp (b, "RIFF", 4), 0);
    EXPECT_EQ (std::memcmp (b + 8, "WAVE", 4), 0);
    EXPECT_EQ (le16 (b + 20), 1) << "PCM";
    EXPECT_EQ (le16 (b + 22), 1) << "mono";
    EXPECT_EQ (le32 (b + 24), 44100u);
    EXPECT_EQ (le16 (b + 34), 16);
    EXPECT_EQ (le32 (b + 40), 9167268u - 44u);

    std::vector<uint8_t> decoded ((size_t) TapeBankDump::size);
    juce::String reason;
    ASSERT_TRUE (decodeTapeRecording (wav.getData(), wav.getSize(), decoded.data(), reason)) << reason;
    EXPECT_EQ (decoded, expected);

    // Checks the edited program without going through expectedDump. The dump starts at program 64,
    // so program 70 is record 70 - 64 = 6. Names lie elsewhere in the dump and are covered by the
    // full comparison above.
    std::vector<uint8_t> record ((size_t) TapeBankDump::numFieldBytes);
    programToTapeRecord (rig.engine.getEditBuffer().bytes, record.data());
    EXPECT_TRUE (std::equal (record.begin(), record.end(), decoded.begin() + TapeBankDump::recordOffset (6))) << "record 6 is the edited program 70";

    EXPECT_EQ (rig.scratch.getChildFile ("tmp").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
        << "the temporary WAV was moved and its folder removed";
}

TEST_F (TapeFlowFixture, CancellingOrDismissingLeavesNoRecording)
{
    // Cancelled while encoding: no chooser, nothing written.
    flows.exportTape();
    rig.alerts.answer (1);
    ASSERT_NE (rig.alerts.progress, nullptr);
    // The encoder notices the cancel in its own time, so the test waits for the progress window to
    // close before it looks for leftovers.
    rig.alerts.progress->onCancel();
    ASSERT_TRUE (rig.posted.pumpUntil ([this] { return rig.alerts.progress->closed; }));
    EXPECT_TRUE (rig.chooser.requests.empty());
    EXPECT_TRUE (rig.alerts.errors.empty());
    EXPECT_TRUE (rig.filesBelowScratch().isEmpty());
    EXPECT_EQ (rig.scratch.getChildFile ("tmp").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // The bank question answered with Cancel: nothing at all.
    flows.exportTape();
    rig.alerts.answer (3);
    EXPECT_TRUE (rig.chooser.requests.empty());

    // The save chooser dismissed: the temporary WAV goes.
    exportAndWait (1);
    ASSERT_EQ (rig.chooser.requests.size(), 1u);
    EXPECT_EQ (rig.chooser.requests[0].initialFile.getFileName(), "ZEL4400 0-63 15 Dec 2026 14-03-05.wav");
    // While the chooser is open, the one file below the scratch folder is the temporary WAV. This
    // makes the empty list after the cancel a real check.
    EXPECT_EQ (rig.filesBelowScratch().size(), 1);
    rig.chooser.cancel();
    EXPECT_TRUE (rig.filesBelowScratch().isEmpty());
    EXPECT_EQ (rig.scratch.getChildFile ("tmp").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // The chosen place cannot take it (a folder of that name): said, and the temporary goes.
    const auto occupied = rig.scratch.getChildFile ("out/occupied.wav");
    // Creating a file inside makes occupied.wav a folder with content, which a moved file cannot
    // replace.
    ASSERT_TRUE (occupied.getChildFile ("inside.txt").create().wasOk());
    exportAndWait (1);
    rig.chooser.choose (occupied);
    ASSERT_EQ (rig.alerts.errors.size(), 1u);
    EXPECT_EQ (rig.alerts.errors[0], std::make_pair (juce::String (OrnTapeFlows::saveFailedTitle), juce::String (OrnTapeFlows::saveFailedMessage)));
    EXPECT_EQ (rig.scratch.getChildFile ("tmp").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // The chooser replaced by an import's, or the flows gone with it open: the recording goes.
    exportAndWait (1);
    flows.importTape();
    // This cancel answers the import's chooser, so the export's recording has to be removed
    // because its request was replaced, not because it was dismissed.
    rig.chooser.cancel();
    EXPECT_EQ (rig.scratch.getChildFile ("tmp").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    {
        // A second set of flows on the same context, which goes out of scope while its save
        // chooser is still open.
        OrnTapeFlows dropped (rig.context);
        dropped.exportTape();
        rig.alerts.answer (1);
        ASSERT_TRUE (rig.posted.pumpUntil ([this] { return rig.chooser.isOpen(); }));
        // Shows that a recording exists at this point, so that finding the folder empty later
        // means it was removed.
        EXPECT_EQ (rig.scratch.getChildFile ("tmp").findChildFiles (juce::File::findFiles, true).size(), 1);
    }
    // The chooser outlives the flows and still holds their callback. The folder is checked once
    // that callback has been dropped as well.
    rig.chooser.pending = nullptr;
    EXPECT_EQ (rig.scratch.getChildFile ("tmp").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (TapeFlowFixture, ImportOverwritesTheChosenHalfAfterTwoQuestions)
{
    // A recording of another instrument's programs 0-63.
    OrnEngine other;
    {
        const OrnEngine::EditLock::ScopedLockType guard (other.getEditLock());
        // Every second program is changed, each in a parameter chosen by its number, so that
        // records landing in the wrong place can show. The remainder keeps the index below 60:
        // program 58 changes parameter 58, program 62 changes parameter 2. Each change is stored
        // before the next program is selected, because it is made in the edit buffer.
        for (int p = 0; p < 64; p += 2)
        {
            other.selectProgram (p);
            other.setParameter (p % 60, other.getParameterMin (p % 60));
            other.storeProgram (p);
        }
        other.selectProgram (0);
    }
    const auto dump = expectedDump (other, 0);
    const auto recording = writeRecording (dump, "other.wav");

    rig.edit ([] (OrnEngine& e)
    {
        e.selectProgram (70);
        e.setParameter (3, e.getParameterMax (3));   // an unsaved edit that the import discards
    });
    const auto before = rig.bank();

    flows.importTape();
    ASSERT_EQ (rig.chooser.requests.size(), 1u);
    EXPECT_EQ (rig.chooser.requests[0].title, "Select an ZEL4400 tape audio file...");
    EXPECT_EQ (rig.chooser.requests[0].patterns, "*.wav;*.mp3;*.m4a;*.aac;*.aif;*.aiff");
    EXPECT_FALSE (rig.chooser.requests[0].forSaving);
    rig.chooser.choose (recording);

    ASSERT_EQ (rig.alerts.questions.size(), 1u);
    EXPECT_EQ (rig.alerts.questions[0].title, "Import ZEL4400 tape");
    EXPECT_EQ (rig.alerts.questions[0].message, "Overwrite which program bank with the 64 decoded programs?");
    // The recording was made from programs 0-63 but goes into the upper half. Only the position in
    // the dump counts: record i lands in program 64 + i.
    rig.alerts.answer (2);
    // The bank question left the list when it was answered, so the single entry is now the
    // confirmation.
    ASSERT_EQ (rig.alerts.questions.size(), 1u);
    EXPECT_EQ (rig.alerts.questions[0].title, "Confirm overwrite");
    EXPECT_EQ (rig.alerts.questions[0].message, "Overwrite programs 64-127 with the imported ZEL4400 programs?");
    EXPECT_EQ (rig.alerts.questions[0].buttons, (juce::StringArray { "OK", "Cancel" }));
    EXPECT_EQ (rig.bank(), before) << "nothing before the confirmation";
    rig.alerts.answer (1);

    const Limits limits (rig.engine);
    const auto after = rig.bank();
    for (int i = 0; i < 64; ++i)
    {
        // The expected record is converted with the limits of the receiving engine, not those of
        // the one that made the recording. It starts zeroed because the whole record is compared,
        // including any byte the conversion leaves alone.
        ProgramRecord record {};
        tapeRecordToProgram (limits, dump.data() + TapeBankDump::recordOffset (i), dump.data() + TapeBankDump::nameOffset (i), record.bytes);
        EXPECT_EQ (std::memcmp (rig.engine.getProgramRecord (64 + i).bytes, record.bytes, ProgramRecord::size), 0) << i;
        // The bank snapshot holds 135 bytes for each program, so program 1 is bytes 135 to 269.
        // The lower half must be the same before and after.
        EXPECT_TRUE (std::equal (before.begin() + i * 135, before.begin() + (i + 1) * 135, after.begin() + i * 135)) << "program " << i << " stays";
    }
    EXPECT_EQ (rig.engine.getCurrentProgramIndex(), 70);
    // Program 70 stays selected but now holds record 6 of the import. The edit buffer has to be
    // loaded again, or the old edit to parameter 3 would still sound and could be stored over the
    // import.
    EXPECT_TRUE (rig.engine.getEditBuffer().parametersEqual (rig.engine.getProgramRecord (70))) << "reselected from the bank";
    EXPECT_TRUE (rig.userBank.getUserBankFile().existsAsFile());
    // One save and one refresh serve the whole import, not one for each of the 64 programs.
    EXPECT_EQ (rig.stateSaves, 1);
    EXPECT_EQ (rig.refreshes, 1);
    EXPECT_TRUE (rig.alerts.errors.empty());
}

TEST_F (TapeFlowFixture, ImportsThatCannotBeReadOrDecodedChangeNothing)
{
    const auto out = rig.scratch.getChildFile ("out");
    out.getChildFile ("empty.wav").create();
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random random (4400);
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        static_cast<uint8_t*> (noise.getData())[i] = (uint8_t) random.nextInt (256);
    out.getChildFile ("song.m4a").replaceWithData (noise.getData(), noise.getSize());
    out.getChildFile ("song.aac").replaceWithData (noise.getData(), noise.getSize());
    out.getChildFile ("junk.wav").replaceWithText ("RIFF....WAVEjunk that is no recording at all");

    // A well-formed WAV of silence.
    {
        juce::MemoryOutputStream wav;
        const int frames = 44100;
        // One second of 16-bit mono is 44100 * 2 = 88200 bytes. The RIFF size leaves out its own
        // first 8 bytes, hence 36 + 88200. JUCE's writeInt and writeShort write little-endian, as
        // WAV requires.
        const uint32_t dataBytes = (uint32_t) frames * 2;
        wav.write ("RIFF", 4); wav.writeInt ((int) (36 + dataBytes)); wav.write ("WAVEfmt ", 8);
        wav.writeInt (16); wav.writeShort (1); wav.writeShort (1); wav.writeInt (44100); wav.writeInt (88200);
        wav.writeShort (2); wav.writeShort (16); wav.write ("data", 4); wav.writeInt ((int) dataBytes);
        for (int i = 0; i < frames; ++i)
            wav.writeShort (0);
        out.getChildFile ("silence.wav").replaceWithData (wav.getData(), wav.getDataSize());
    }

    struct Case { const char* file; const char* message; };
    // missing.wav is never created. A null message means that the decoder's reason is left open
    // and only the sentence before it, up to the opening bracket, is checked.
    const std::vector<Case> cases {
        { "missing.wav", "Could not read the selected file." },
        { "empty.wav", "Could not read the selected file." },
        { "song.m4a", "The file could not be decoded as an ZEL4400 tape dump.\n(this system has no decoder for AAC or M4A recordings; convert the recording to WAV first)" },
        { "song.aac", "The file could not be decoded as an ZEL4400 tape dump.\n(this system has no decoder for AAC or M4A recordings; convert the recording to WAV first)" },
        { "junk.wav", nullptr },
        { "silence.wav", nullptr },
    };

    const auto before = rig.bank();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // Cleared for each case because the list gathers errors, and exactly one is expected per
        // import.
        rig.alerts.errors.clear();
        flows.importTape();
        rig.chooser.choose (out.getChildFile (c.file));

        ASSERT_EQ (rig.alerts.errors.size(), 1u);
        EXPECT_EQ (rig.alerts.errors[0].first, "Failed to import ZEL tape");
        if (c.message != nullptr)
            EXPECT_EQ (rig.alerts.errors[0].second, c.message);
        else
            EXPECT_TRUE (rig.alerts.errors[0].second.startsWith ("The file could not be decoded as an ZEL4400 tape dump.\n("))
                << rig.alerts.errors[0].second;
        // A failed import has to end before the first question, so the user is never asked where
        // to put programs that do not exist.
        EXPECT_TRUE (rig.alerts.questions.empty());
        EXPECT_EQ (rig.bank(), before);
    }

    // Cancel at either question discards the decoded programs.
    const auto recording = writeRecording (expectedDump (rig.engine, 0), "mine.wav");
    rig.alerts.errors.clear();
    flows.importTape();
    rig.chooser.choose (recording);
    // Cancel is the third button of the bank question but the second of the confirmation, which is
    // why the next import is answered with 1 and then 2.
    rig.alerts.answer (3);
    flows.importTape();
    rig.chooser.choose (recording);
    rig.alerts.answer (1);
    rig.alerts.answer (2);
    EXPECT_TRUE (rig.alerts.questions.empty());
    EXPECT_TRUE (rig.alerts.errors.empty());
    // Neither count nor file is reset during the test, so these two checks cover the unreadable
    // files above as well as the two cancelled imports.
    EXPECT_EQ (rig.stateSaves, 0);
    EXPECT_FALSE (rig.userBank.getUserBankFile().exists());
}

TEST_F (TapeFlowFixture, AFlowWhoseListWentAwayEndsSilently)
{
    // Held by pointer so that it can be destroyed while its encoder is at work. The fixture's own
    // flows take no part in this test.
    auto gone = std::make_unique<OrnTapeFlows> (rig.context);
    gone->exportTape();
    rig.alerts.answer (1);
    gone.reset();

    // The encoder still reports; nothing is offered or written afterwards.
    ASSERT_TRUE (rig.posted.pumpUntil ([this] { return rig.posted.items.empty() && rig.alerts.progress->values.size() > 0 && rig.alerts.progress->values.back() >= 1.0; }));
    // The condition is never true, so this pumps until its limit runs out and gives any late work
    // the chance to open a chooser or raise an error. The result is ignored because running out is
    // expected.
    rig.posted.pumpUntil ([] { return false; }, 300);
    EXPECT_TRUE (rig.chooser.requests.empty());
    EXPECT_TRUE (rig.alerts.errors.empty());
}
