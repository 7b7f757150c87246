#include <gtest/gtest.h>

#include "BankTestSupport.h"
#include "OrnBankFile.h"
#include "OrnProgramMigration.h"
#include "OrnUserBank.h"

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <tuple>

#if JUCE_LINUX
 #include "FileFaults.h"
#endif

using namespace banktest;

namespace
{
    const juce::Time longAgo (2020, 0, 1, 12, 0);

    /** Stands in for the SoundFont library and records what the bank asks of it. */
    struct FakeLibrary
    {
        juce::String json = "{\r\n  \"version\": 1,\r\n  \"programs\": {\r\n  }\r\n}";
        juce::StringArray calls;

        OrnUserBank::AssignmentHooks hooks()
        {
            return { [this] { return json; },
                     [this] (const juce::var& v) { calls.add ("restore " + juce::JSON::toString (v, true)); },
                     [this] { calls.add ("clear"); },
                     [this] { calls.add ("legacy"); } };
        }
    };

    void writeBankFile (const juce::File& file, const std::vector<uint8_t>& programs, uint32_t version,
                        const juce::MemoryBlock* text = nullptr)
    {
        ASSERT_TRUE (OrnBankFile::replaceFile (file, programs.data(), version, text).wasOk());
        file.setLastModificationTime (longAgo);
    }

    std::vector<uint8_t> programsOf (const juce::File& file)
    {
        OrnBankFile::Contents contents;
        EXPECT_TRUE (OrnBankFile::read (file, contents).wasOk());
        return contents.programs;
    }

    std::vector<uint8_t> factoryFilePrograms()
    {
        const auto file = factoryBankFile();
        juce::MemoryInputStream in (file, false);
        OrnBankFile::Contents contents;
        EXPECT_TRUE (OrnBankFile::read (in, contents).wasOk());
        return contents.programs;
    }
}

TEST (UserBank, FirstStartWritesTheFactoryBankAndSecondStartKeepsIt)
{
    auto folder = freshFolder ("first-start");

    {
        OrnEngine engine;
        engine.selectProgram (9);
        OrnUserBank bank (engine, folder, factoryBankFile());
        bank.load (false);

        const auto file = folder.getChildFile ("UserPresets.ork8kbank");
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (engine.getCurrentProgramIndex(), 0);
        EXPECT_EQ (bankOf (engine), factoryFilePrograms());

        const auto bytes = bytesOf (file);
        ASSERT_EQ (bytes.getSize(), (size_t) 17296);   // no library: no assignments block
        const uint8_t header[] = { 'O', 'R', '8', 'K', 'B', 'a', 'n', 'k', 0x01, 0x00, 0x27, 0x00, 0x00, 0x00, 0x43, 0x80 };
        EXPECT_EQ (std::memcmp (bytes.getData(), header, 16), 0);
        EXPECT_EQ (bank.getUserBankTime(), file.getLastModificationTime().toMilliseconds());
    }

    const auto file = folder.getChildFile ("UserPresets.ork8kbank");
    file.setLastModificationTime (longAgo);
    const auto before = bytesOf (file);

    // A user edit saved by the first instance must survive the next start.
    {
        OrnEngine engine;
        OrnUserBank bank (engine, folder, factoryBankFile());
        bank.load (false);
        engine.setParameter (3, 42);
        engine.storeProgram (5);
        ASSERT_TRUE (bank.save().wasOk());
    }

    file.setLastModificationTime (longAgo);
    const auto edited = bytesOf (file);
    EXPECT_NE (edited, before);

    OrnEngine engine;
    OrnUserBank bank (engine, folder, factoryBankFile());
    bank.load (false);
    EXPECT_EQ (engine.getProgramRecord (5).getValue (3), 42);
    EXPECT_EQ (bytesOf (file), edited);
    EXPECT_EQ (file.getLastModificationTime(), longAgo);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (UserBank, UnchangedFileIsReadOnceAndForceReadsAgain)
{
    auto folder = freshFolder ("reload");
    const auto file = folder.getChildFile ("UserPresets.ork8kbank");
    auto programs = patternBank();
    writeBankFile (file, programs, OrnBankFile::getWriterVersion());

    OrnEngine engine;
    OrnUserBank bank (engine, folder, factoryBankFile());
    bank.load (false);
    EXPECT_EQ (bankOf (engine), programs);

    engine.setParameter (3, 99);
    engine.storeProgram (0);
    bank.load (false);
    EXPECT_EQ (engine.getProgramRecord (0).getValue (3), 99);   // the file has not changed

    // Another instance writes the file: the next load picks it up.
    programs[3] = 11;
    writeBankFile (file, programs, OrnBankFile::getWriterVersion());
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    bank.load (false);
    EXPECT_EQ (engine.getProgramRecord (0).getValue (3), 11);

    engine.setParameter (3, 98);
    engine.storeProgram (0);
    bank.load (true);
    EXPECT_EQ (engine.getProgramRecord (0).getValue (3), 11);
}

TEST (UserBank, OldUserBankIsMigratedAndSavedAgain)
{
    auto folder = freshFolder ("old-user-bank");
    const auto file = folder.getChildFile ("UserPresets.ork8kbank");
    auto programs = patternBank();
    writeBankFile (file, programs, 0x01001A00u);

    OrnEngine engine;
    OrnUserBank bank (engine, folder, factoryBankFile());
    bank.load (false);

    auto expected = programs;
    migrateProgramData (expected.data(), OrnEngine::bankSize, ProgramRecord::size, 0);
    EXPECT_EQ (bankOf (engine), expected);

    const auto bytes = bytesOf (file);
    EXPECT_EQ (static_cast<const uint8_t*> (bytes.getData())[10], 0x27);
    EXPECT_EQ (programsOf (file), expected);
    EXPECT_NE (bank.getUserBankTime(), 0);
}

TEST (UserBank, LegacyBankIsConverted)
{
    auto folder = freshFolder ("legacy");
    auto programs = patternBank();

    // An "ORK2" bank from before the glide controls.
    juce::MemoryOutputStream legacy;
    legacy.write ("ORK2", 4);
    const uint8_t header[] = { 0x00, 0x00, 0x20, 0x00, 0x00, 0x80, 0x00, 0x87 };
    legacy.write (header, sizeof (header));
    legacy.write (programs.data(), programs.size());
    ASSERT_TRUE (folder.getChildFile ("UserPresets.dat").replaceWithData (legacy.getData(), legacy.getDataSize()));

    OrnEngine engine;
    OrnUserBank bank (engine, folder, factoryBankFile());
    bank.load (false);

    auto expected = programs;
    migrateProgramData (expected.data(), OrnEngine::bankSize, ProgramRecord::size, 0x2000);
    for (int n = 0; n < OrnEngine::numPrograms; ++n)
    {
        auto* r = expected.data() + n * ProgramRecord::size;
        r[78] = 1;
        r[79] = 100;
        r[80] = 2;
    }

    EXPECT_EQ (bankOf (engine), expected);
    EXPECT_EQ (programsOf (folder.getChildFile ("UserPresets.ork8kbank")), expected);
    EXPECT_TRUE (folder.getChildFile ("UserPresets.dat").existsAsFile());
}

TEST (UserBank, UnreadableFilesFallBackWithoutLosingAnything)
{
    const auto factory = factoryFilePrograms();
    const auto good = [] { juce::MemoryOutputStream out; OrnBankFile::write (out, patternBank().data(), OrnBankFile::getWriterVersion(), nullptr); return out.getMemoryBlock(); }();

    struct Case { const char* what; size_t userSize; int corrupt; bool legacyBroken; };
    const Case cases[] = {
        { "user bank cut inside the programs", 9000, -1, false },
        { "user bank of a header only", 16, -1, false },
        { "user bank with a wrong magic", 17296, 2, false },
        { "user bank with a wrong length", 17296, 14, false },
        { "user bank cut, legacy bank broken", 9000, -1, true },
    };

    for (auto& c : cases)
    {
        auto folder = freshFolder ("fallback");
        const auto userFile = folder.getChildFile ("UserPresets.ork8kbank");
        juce::MemoryBlock damaged (good.getData(), c.userSize);
        if (c.corrupt >= 0)
            static_cast<uint8_t*> (damaged.getData())[c.corrupt] ^= 0x20;
        userFile.replaceWithData (damaged.getData(), damaged.getSize());

        const auto legacyFile = folder.getChildFile ("UserPresets.dat");
        if (c.legacyBroken)
            legacyFile.replaceWithText ("not a bank");

        OrnEngine engine;
        OrnUserBank bank (engine, folder, factoryBankFile());
        bank.load (false);

        // The programs a cut file still holds whole stay; the rest, or a file whose header is
        // refused, give way to the factory bank, and the damaged file is kept beside it.
        auto expected = factory;
        const auto whole = c.corrupt < 0 && c.userSize > 16 ? (c.userSize - 16) / 135 : 0;
        std::memcpy (expected.data(), patternBank().data(), whole * 135);

        EXPECT_EQ (bankOf (engine), expected) << c.what;
        EXPECT_EQ (programsOf (userFile), expected) << c.what;
        EXPECT_EQ (bytesOf (folder.getChildFile ("UserPresets.ork8kbank.damaged")), damaged) << c.what;

        if (c.legacyBroken)
        {
            EXPECT_EQ (legacyFile.loadFileAsString(), "not a bank") << c.what;
        }
    }
}

// A bank file cut short (a disk that filled, a copy or a sync that stopped) keeps every program
// it still holds whole; the file itself is set aside before anything replaces it, and the owner
// hears of it once.
TEST (UserBank, DamagedBankKeepsItsWholeProgramsAndIsSetAside)
{
    const auto programs = patternBank();
    const std::string json = "{\"version\": 1, \"programs\": {\"4\": {\"file\": \"Reed.sf2\", \"preset\": 3}}}";
    const juce::MemoryBlock text (json.data(), json.size());
    juce::MemoryOutputStream image;
    ASSERT_TRUE (OrnBankFile::write (image, programs.data(), OrnBankFile::getWriterVersion(), &text));
    const auto full = image.getDataSize();
    const auto factory = factoryFilePrograms();

    // damaged: the file counts as damaged; whole: the programs it keeps.
    struct Case { const char* what; size_t size; bool damaged; int whole; const char* assignments; };
    const Case cases[] = {
        { "emptied", 0, true, 0, "" },
        { "cut inside the header", 10, true, 0, "" },
        { "a header and no programs", 16, true, 0, "" },
        { "the first 64 programs whole", 16 + 64 * 135, true, 64, "legacy" },
        { "cut inside program 64", 16 + 64 * 135 + 70, true, 64, "legacy" },
        { "one byte short of the programs", 17295, true, 127, "legacy" },
        { "programs without assignments", 17296, false, 128, "legacy" },
        { "cut inside the block's magic", 17298, true, 128, "legacy" },
        { "cut inside the block's length", 17302, true, 128, "legacy" },
        { "cut inside the assignments", 17304 + json.size() / 2, true, 128, "legacy" },
        { "whole", full, false, 128, "restore" },
    };

    for (const auto& c : cases)
    {
        auto folder = freshFolder ("damaged");
        const auto file = folder.getChildFile ("UserPresets.ork8kbank");
        const juce::MemoryBlock cut (image.getData(), c.size);
        {
            // (replaceWithData would delete the file for no bytes)
            juce::FileOutputStream out (file);
            out.write (cut.getData(), cut.getSize());
        }

        OrnEngine engine;
        OrnUserBank bank (engine, folder, factoryBankFile());
        FakeLibrary library;
        bank.setAssignmentHooks (library.hooks());
        juce::Array<OrnUserBank::DamagedBank> told;
        bank.onDamagedBank = [&told] (const OrnUserBank::DamagedBank& d) { told.add (d); };
        bank.load (false);

        auto expected = factory;
        std::memcpy (expected.data(), programs.data(), (size_t) c.whole * 135);
        EXPECT_EQ (bankOf (engine), expected) << c.what;
        EXPECT_TRUE (library.calls.joinIntoString ("|").startsWith (c.assignments)) << c.what << ": " << library.calls.joinIntoString ("|");

        const auto aside = folder.getChildFile ("UserPresets.ork8kbank.damaged");

        if (c.damaged)
        {
            ASSERT_EQ (told.size(), 1) << c.what;
            EXPECT_EQ (told[0].intactPrograms, c.whole) << c.what;
            EXPECT_EQ (told[0].keptAs, aside) << c.what;
            EXPECT_EQ (bytesOf (aside), cut) << c.what;
            // What was kept is on disk again, whole.
            EXPECT_EQ (programsOf (file), expected) << c.what;
        }
        else
        {
            EXPECT_TRUE (told.isEmpty()) << c.what;
            EXPECT_FALSE (aside.exists()) << c.what;
            EXPECT_EQ (bytesOf (file), cut) << c.what;
        }

        // The next start finds a sound bank and says nothing more.
        OrnEngine again;
        OrnUserBank next (again, folder, factoryBankFile());
        next.onDamagedBank = [&told] (const OrnUserBank::DamagedBank& d) { told.add (d); };
        next.load (false);
        EXPECT_EQ (bankOf (again), expected) << c.what;
        EXPECT_EQ (told.size(), c.damaged ? 1 : 0) << c.what;
    }
}

// A pipe or a device in the bank's place would hold the reader forever; it is set aside like a
// damaged file and the start goes on.
TEST (UserBank, NoRegularFileInTheBanksPlaceIsSetAside)
{
    auto folder = freshFolder ("fifo");

    for (const auto* name : { "UserPresets.ork8kbank", "UserPresets.dat" })
    {
        folder.deleteRecursively();
        folder.createDirectory();
        const auto pipe = folder.getChildFile (name);
        ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

        OrnEngine engine;
        OrnUserBank bank (engine, folder, factoryBankFile());
        int told = 0;
        bank.onDamagedBank = [&told] (const OrnUserBank::DamagedBank&) { ++told; };
        bank.load (false);

        const bool isUserBank = juce::String (name) == "UserPresets.ork8kbank";
        EXPECT_EQ (told, isUserBank ? 1 : 0) << name;
        // The user bank's pipe is moved aside and the factory bank saved; the legacy file is only
        // never read, and nothing is written while it is there.
        EXPECT_EQ (folder.getChildFile ("UserPresets.ork8kbank.damaged").exists(), isUserBank) << name;
        EXPECT_EQ (bankOf (engine) == factoryFilePrograms(), isUserBank) << name;
    }
}

TEST (UserBank, AssignmentsTravelWithTheBank)
{
    auto folder = freshFolder ("assignments");
    const auto file = folder.getChildFile ("UserPresets.ork8kbank");
    const auto programs = patternBank();

    FakeLibrary library;
    library.json = "{\"version\": 1, \"programs\": {\"4\": {\"file\": \"Reed.sf2\", \"preset\": 3}}}";

    {
        OrnEngine engine;
        engine.setBank (programs.data());
        OrnUserBank bank (engine, folder, factoryBankFile());
        bank.setAssignmentHooks (library.hooks());
        ASSERT_TRUE (bank.save().wasOk());
    }

    const auto bytes = bytesOf (file);
    ASSERT_EQ (bytes.getSize(), (size_t) (17304 + library.json.getNumBytesAsUTF8()));
    EXPECT_EQ (std::memcmp (static_cast<const char*> (bytes.getData()) + 17304, library.json.toRawUTF8(), library.json.getNumBytesAsUTF8()), 0);

    struct Case { const char* what; std::string text; bool block; const char* expected; };
    const Case cases[] = {
        { "parsed", library.json.toStdString(), true, "restore {\"version\": 1, \"programs\": {\"4\": {\"file\": \"Reed.sf2\", \"preset\": 3}}}" },
        { "empty text clears", "", true, "clear" },
        { "white space clears", " \r\n\t ", true, "clear" },
        { "broken JSON keeps the assignments", "{\"programs\": ", true, "" },
        { "text that is not UTF-8 keeps the assignments", "{\"programs\": {\"4\": {\"file\": \"Reed\xCC.sf2\", \"preset\": 3}}}", true, "" },
        // The block ends the file: the lead byte's missing partner would lie past the buffer.
        { "a lone lead byte at the end keeps the assignments", "{\"programs\": {}} \xCC", true, "" },
        { "nesting deeper than any bank writes keeps the assignments", std::string (100000, '[') + std::string (100000, ']'), true, "" },
        { "no block reads the legacy file", "", false, "legacy" },
    };

    for (auto& c : cases)
    {
        juce::MemoryBlock text (c.text.data(), c.text.size());
        ASSERT_TRUE (OrnBankFile::replaceFile (file, programs.data(), OrnBankFile::getWriterVersion(), c.block ? &text : nullptr).wasOk());

        OrnEngine engine;
        OrnUserBank bank (engine, folder, factoryBankFile());
        FakeLibrary reader;
        bank.setAssignmentHooks (reader.hooks());
        bank.load (true);

        EXPECT_EQ (bankOf (engine), programs) << c.what;
        EXPECT_EQ (reader.calls.joinIntoString ("|"), c.expected) << c.what;
    }

    // The factory bank never replaces the user's assignments.
    OrnEngine engine;
    OrnUserBank bank (engine, folder, factoryBankFile());
    FakeLibrary reader;
    bank.setAssignmentHooks (reader.hooks());
    ASSERT_TRUE (bank.loadFactoryBank());
    EXPECT_TRUE (reader.calls.isEmpty());
}

TEST (UserBank, FactoryResourceAndExport)
{
    OrnEngine engine;
    OrnUserBank bank (engine, freshFolder ("factory"), factoryBankFile());

    // A damaged or missing factory bank file leaves the bank alone.
    engine.setParameter (3, 61);
    engine.storeProgram (2);
    const auto before = bankOf (engine);
    auto damaged = factoryBankFile();
    static_cast<uint8_t*> (damaged.getData())[15] = 0;

    for (const auto& file : { damaged, juce::MemoryBlock() })
    {
        OrnUserBank unreadable (engine, freshFolder ("factory-damaged"), file);
        EXPECT_FALSE (unreadable.loadFactoryBank()) << file.getSize();
        EXPECT_EQ (bankOf (engine), before) << file.getSize();
    }

    // Export: a new file, byte for byte what the user bank would hold.
    ASSERT_TRUE (bank.loadFactoryBank());
    auto folder = freshFolder ("export");
    const auto exported = folder.getChildFile ("ORK8810 Bank.ork8kbank");
    ASSERT_TRUE (bank.exportBank (exported).wasOk());
    EXPECT_EQ (programsOf (exported), bankOf (engine));

    const auto blocked = folder.getChildFile ("taken.ork8kbank");
    blocked.createDirectory();
    const auto result = bank.exportBank (blocked);
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), OrnBankFile::couldNotWriteMessage);
    EXPECT_TRUE (blocked.isDirectory());
}

TEST (UserBank, SaveIntoAMissingFolderFailsAndKeepsTheTime)
{
    OrnEngine engine;
    const auto folder = freshFolder ("gone").getChildFile ("not-there");
    OrnUserBank bank (engine, folder, factoryBankFile());
    const auto t = bank.getUserBankTime();
    EXPECT_TRUE (bank.save().failed());
    EXPECT_EQ (bank.getUserBankTime(), t);
    EXPECT_FALSE (folder.exists());
}

#if JUCE_LINUX
// What a load leaves on disk, for the states a bank can be found in that are not simply good: a
// bank that cannot be opened is never written over, a damaged one stays in its place until the
// programs kept from it are on disk, and a copy kept earlier with no bank beside it gives its
// programs back. A second start, with the disk as it should be, then settles each.
TEST (UserBank, BankStatesAgainstWhatIsOnDiskAfterwards)
{
    const auto programs = patternBank();
    juce::MemoryOutputStream image;
    ASSERT_TRUE (OrnBankFile::write (image, programs.data(), OrnBankFile::getWriterVersion(), nullptr));
    const juce::MemoryBlock whole = image.getMemoryBlock();
    const juce::MemoryBlock cut (image.getData(), 16 + 64 * 135 + 70);
    const auto factory = factoryFilePrograms();

    auto keptBank = factory;
    std::memcpy (keptBank.data(), programs.data(), 64 * 135);

    // Room for the copy of the cut file, not for a whole bank.
    constexpr rlim_t fullDisk = 12000;

    enum class Found { wholeBank, cutBank, nothing };
    enum class After { unchanged, keptPrograms, nothing };
    struct Case
    {
        const char* what;
        Found bank;
        bool copyThere;       // "UserPresets.ork8kbank.damaged" holds the cut bank
        bool unreadable;
        rlim_t room;          // 0: room enough
        After bankAfter;
        bool copyAfter;       // the cut bank kept beside it
        const char* told;
        const std::vector<uint8_t>& plays;
        bool readBefore = false;  // an earlier load read it whole; a forced one then meets the fault
    };

    const Case cases[] = {
        { "unreadable", Found::wholeBank, false, true, 0, After::unchanged, false, "unreadable", factory },
        { "unreadable on a full disk", Found::wholeBank, false, true, fullDisk, After::unchanged, false, "unreadable", factory },
        // The bank in memory is the player's: no factory bank takes its place.
        { "unreadable after it was read", Found::wholeBank, false, true, 0, After::unchanged, false, "unreadable", programs, true },
        { "cut", Found::cutBank, false, false, 0, After::keptPrograms, true, "damaged 64", keptBank },
        { "cut, the write-back failing", Found::cutBank, false, false, fullDisk, After::unchanged, true, "damaged 64, not saved", keptBank },
        { "cut, kept before, the write-back failing", Found::cutBank, true, false, fullDisk, After::unchanged, true, "damaged 64, not saved", keptBank },
        { "set aside with no bank", Found::nothing, true, false, 0, After::keptPrograms, true, "copy 64", keptBank },
        { "set aside with no bank, the write-back failing", Found::nothing, true, false, fullDisk, After::nothing, true, "copy 64, not saved", keptBank },
    };

    for (const auto& c : cases)
    {
        auto folder = freshFolder ("states");
        const auto file = folder.getChildFile ("UserPresets.ork8kbank");
        const auto copy = folder.getChildFile ("UserPresets.ork8kbank.damaged");
        const auto& found = c.bank == Found::wholeBank ? whole : cut;

        if (c.bank != Found::nothing)
        {
            ASSERT_TRUE (file.replaceWithData (found.getData(), found.getSize()));
        }

        if (c.copyThere)
        {
            ASSERT_TRUE (copy.replaceWithData (cut.getData(), cut.getSize()));
        }

        const auto tell = [] (juce::StringArray& told)
        {
            return std::pair<std::function<void (const OrnUserBank::DamagedBank&)>, std::function<void (const juce::String&)>> {
                [&told] (const OrnUserBank::DamagedBank& d)
                {
                    told.add (juce::String (d.fromKeptCopy ? "copy " : "damaged ") + juce::String (d.intactPrograms)
                              + (d.writeBackFailure.isNotEmpty() ? ", not saved" : ""));
                },
                [&told] (const juce::String& reason) { told.add (reason.isNotEmpty() ? "unreadable" : "unreadable, no reason"); }
            };
        };

        OrnEngine engine;
        OrnUserBank bank (engine, folder, factoryBankFile());
        juce::StringArray told;
        std::tie (bank.onDamagedBank, bank.onUnreadableBank) = tell (told);
        juce::Result refused = juce::Result::ok();

        if (c.readBefore)
        {
            bank.load (false);
            ASSERT_EQ (bankOf (engine), programs) << c.what;
        }

        {
            std::optional<filefaults::ScopedUnreadableFile> unreadable;
            std::optional<filefaults::ScopedFileSizeLimit> limit;

            if (c.unreadable)
            {
                unreadable.emplace (file);
                ASSERT_TRUE (unreadable->holds()) << c.what;
            }

            if (c.room > 0)
                limit.emplace (c.room);

            bank.load (c.readBefore);

            if (c.unreadable)
            {
                // Told once: another load (a program list opening) says nothing more.
                bank.load (false);
                refused = bank.save();
            }
        }

        EXPECT_EQ (told.joinIntoString ("|"), c.told) << c.what;
        EXPECT_EQ (bankOf (engine), c.plays) << c.what;

        switch (c.bankAfter)
        {
            case After::unchanged:    EXPECT_EQ (bytesOf (file), found) << c.what; break;
            case After::keptPrograms: EXPECT_EQ (programsOf (file), keptBank) << c.what; break;
            case After::nothing:      EXPECT_FALSE (file.exists()) << c.what; break;
        }

        EXPECT_EQ (copy.existsAsFile(), c.copyAfter) << c.what;

        if (c.copyAfter)
        {
            EXPECT_EQ (bytesOf (copy), cut) << c.what;
        }

        // Never a second copy of the same file, however often it is met.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.damaged*").size(), c.copyAfter ? 1 : 0) << c.what;
        // Nothing half-written is left behind.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*_temp*").size(), 0) << c.what;

        if (c.unreadable)
        {
            // The save says why it was refused, and the file it spared is readable again now:
            // the next load reads it, and saves go through once more.
            EXPECT_TRUE (refused.failed()) << c.what;
            EXPECT_TRUE (refused.getErrorMessage().contains ("UserPresets.ork8kbank")) << refused.getErrorMessage();
            bank.load (false);
            EXPECT_EQ (bankOf (engine), programs) << c.what;
            EXPECT_TRUE (bank.save().wasOk()) << c.what;
            EXPECT_EQ (programsOf (file), programs) << c.what;
            continue;
        }

        // The next start, with room on the disk, keeps the programs for good, and another start
        // after it finds a sound bank and says nothing.
        for (const auto* pass : { "next start", "the start after" })
        {
            OrnEngine again;
            OrnUserBank next (again, folder, factoryBankFile());
            juce::StringArray toldAgain;
            std::tie (next.onDamagedBank, next.onUnreadableBank) = tell (toldAgain);
            next.load (false);

            EXPECT_EQ (bankOf (again), keptBank) << c.what << ", " << pass;
            EXPECT_EQ (programsOf (file), keptBank) << c.what << ", " << pass;
            EXPECT_EQ (bytesOf (copy), cut) << c.what << ", " << pass;
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.damaged*").size(), 1) << c.what << ", " << pass;

            if (juce::String (pass) == "the start after")
            {
                EXPECT_TRUE (toldAgain.isEmpty()) << c.what << ": " << toldAgain.joinIntoString ("|");
            }
        }
    }
}
#endif
