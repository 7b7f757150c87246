/*
 * Pins down the bank file format and how it is read, written, migrated and replaced on disk. Most
 * checks build a bank in memory from patternBank, write it through OrnBankFile, then cut or patch
 * single bytes and read the result back. A file is a 16-byte header, 17280 bytes of programs and
 * an optional SoundFont text block. Damage to the header or programs refuses the file, while a
 * damaged text block only loses the text. Reading never migrates by itself; that is a separate
 * call on the contents. The last test makes writes fail and checks that the old file survives.
 */
#include <gtest/gtest.h>

#include "BankTestSupport.h"
#include "OrnBankFile.h"
#include "OrnProgramMigration.h"

#if JUCE_LINUX || JUCE_MAC
 #include "FileFaults.h"
#endif

using namespace banktest;

namespace
{
    // Writes through a raw pointer, so the vector must hold a whole bank. A null text leaves the
    // SoundFont block out, which is different from a block with empty text.
    juce::MemoryBlock bankFileBytes (const std::vector<uint8_t>& programs, uint32_t version, const juce::MemoryBlock* text)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (OrnBankFile::write (out, programs.data(), version, text));
        return out.getMemoryBlock();
    }

    // The stream refers to the bytes without copying them (the false), which is enough because it
    // ends with this call.
    juce::Result readBytes (const juce::MemoryBlock& bytes, OrnBankFile::Contents& contents)
    {
        juce::MemoryInputStream in (bytes, false);
        return OrnBankFile::read (in, contents);
    }
}

#if JUCE_LINUX || JUCE_MAC
using filefaults::ScopedFileSizeLimit;
#endif

TEST (BankFile, LayoutIsByteExact)
{
    const auto programs = patternBank();
    const juce::MemoryBlock text ("{\"version\": 1}", 14);
    const auto bytes = bankFileBytes (programs, OrnBankFile::getWriterVersion(), &text);

    // Header, programs, block header and text add up to 17318 bytes.
    ASSERT_EQ (bytes.getSize(), (size_t) (16 + 17280 + 8 + 14));
    const auto* b = static_cast<const uint8_t*> (bytes.getData());
    // The version and the program length are stored high byte first: 01 00 27 00 is 0x01002700,
    // and 00 00 43 80 is 0x4380, or 17280. The version bytes are spelled out, so this array has to
    // change when the writer version does.
    const uint8_t header[] = { 'O', 'R', '8', 'K', 'B', 'a', 'n', 'k', 0x01, 0x00, 0x27, 0x00, 0x00, 0x00, 0x43, 0x80 };
    EXPECT_EQ (std::memcmp (b, header, 16), 0);
    EXPECT_EQ (std::memcmp (b + 16, programs.data(), programs.size()), 0);
    // The text length is stored low byte first, unlike the numbers in the file header.
    const uint8_t block[] = { 'O', 'R', 'S', 'F', 14, 0, 0, 0 };
    // The block starts at 16 + 17280 = 17296 and its text 8 bytes later, at 17304.
    EXPECT_EQ (std::memcmp (b + 17296, block, 8), 0);
    EXPECT_EQ (std::memcmp (b + 17304, "{\"version\": 1}", 14), 0);

    // Without assignments the file ends after the programs.
    EXPECT_EQ (bankFileBytes (programs, OrnBankFile::getWriterVersion(), nullptr).getSize(), (size_t) 17296);

    // Each part of the version takes one byte from the top and the lowest byte stays 0: 39 is
    // 0x27, and 2.11.5 gives 02 0B 05 00.
    EXPECT_EQ (OrnBankFile::versionFromText ("1.0.39"), 0x01002700u);
    EXPECT_EQ (OrnBankFile::versionFromText ("1.0.36"), 0x01002400u);
    EXPECT_EQ (OrnBankFile::versionFromText ("2.11.5"), 0x020B0500u);
}

TEST (BankFile, ReadAndWriteBackIsByteIdentical)
{
    const auto programs = patternBank();
    juce::MemoryBlock json;
    // Line ends of two characters and a letter outside ASCII would show up in the comparison if
    // the text were parsed, normalised or re-encoded on the way.
    const juce::String text = juce::String::fromUTF8 ("{\r\n  \"version\": 1,\r\n  \"programs\": {\r\n    \"3\": {\r\n      \"file\": \"Fl\xc3\xb6te.sf2\",\r\n      \"preset\": 2\r\n    }\r\n  }\r\n}");
    // The length is counted in bytes, because the accented letter takes two in UTF-8.
    json.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

    const juce::MemoryBlock* blocks[] = { nullptr, &json };

    for (const auto* block : blocks)
    {
        // The older version must come back as it was read. Stamping the writer's version on old
        // programs would hide that they still need migrating.
        for (uint32_t version : { 0x01002700u, 0x01001A00u })
        {
            const auto original = bankFileBytes (programs, version, block);

            OrnBankFile::Contents contents;
            ASSERT_TRUE (readBytes (original, contents).wasOk());
            EXPECT_EQ (contents.version, version);
            EXPECT_EQ (contents.hasSoundFontBlock, block != nullptr);

            const auto again = bankFileBytes (contents.programs, contents.version,
                                              contents.hasSoundFontBlock ? &contents.soundFontText : nullptr);
            EXPECT_EQ (again, original);
        }
    }

    // Through files: replaced twice, the second file equals the first.
    auto folder = freshFolder ("roundtrip");
    auto file = folder.getChildFile ("a.ork8kbank");
    ASSERT_TRUE (OrnBankFile::replaceFile (file, programs.data(), OrnBankFile::getWriterVersion(), &json).wasOk());
    const auto first = bytesOf (file);
    OrnBankFile::Contents contents;
    ASSERT_TRUE (OrnBankFile::read (file, contents).wasOk());
    ASSERT_TRUE (OrnBankFile::replaceFile (file, contents.programs.data(), contents.version, &contents.soundFontText).wasOk());
    EXPECT_EQ (bytesOf (file), first);
    // One entry in the folder means that replacing the file left no temporary file beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (BankFile, MalformedFilesAreRefusedWithTheUsersMessage)
{
    const auto programs = patternBank();
    const auto good = bankFileBytes (programs, OrnBankFile::getWriterVersion(), nullptr);

    // Each case keeps the first size bytes of a good file and then overwrites the byte at offset;
    // an offset of -1 leaves the bytes alone.
    struct Case { const char* what; size_t size; int offset; uint8_t byte; };
    // The last two cases patch the length field. Byte 15 as 0x7F makes it 0x437F, or 17279. Byte
    // 13 as 0x01 makes it 0x00014380, or 82816, whose low 16 bits are still 17280, so a reader
    // that looked at only those would accept it.
    const Case cases[] = {
        { "empty", 0, -1, 0 },
        { "half a magic", 4, -1, 0 },
        { "header without length", 12, -1, 0 },
        { "header only", 16, -1, 0 },
        { "one program", 16 + 135, -1, 0 },
        { "one byte short", 17295, -1, 0 },
        { "magic", 17296, 0, 'o' },
        { "magic last letter", 17296, 7, 'K' },
        { "program length 17279", 17296, 15, 0x7F },
        { "program length over 16 bits", 17296, 13, 0x01 },
    };

    for (auto& c : cases)
    {
        // This copies the bytes, so the patch below does not reach the good bank that later cases
        // start from.
        juce::MemoryBlock bytes (good.getData(), c.size);
        if (c.offset >= 0)
            static_cast<uint8_t*> (bytes.getData())[c.offset] = c.byte;

        OrnBankFile::Contents contents;
        // A marker value: finding 77 again after the failed read shows that the contents were not
        // touched.
        contents.version = 77;
        const auto result = readBytes (bytes, contents);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_EQ (result.getErrorMessage(), "The specified file is unable to load or not a ORK8810 all programs file.") << c.what;
        EXPECT_EQ (contents.version, 77u) << c.what;
        EXPECT_TRUE (contents.programs.empty()) << c.what;
    }

    OrnBankFile::Contents contents;
    EXPECT_TRUE (OrnBankFile::read (freshFolder ("missing").getChildFile ("none.ork8kbank"), contents).failed());
    EXPECT_TRUE (OrnBankFile::read (freshFolder ("folder"), contents).failed());

    // The version is not a reason to refuse: a later release's bank still loads, untouched.
    juce::MemoryBlock future (good);
    // Byte 8 is the highest byte of the version, so 0x01002700 becomes 0x02002700.
    static_cast<uint8_t*> (future.getData())[8] = 0x02;
    ASSERT_TRUE (readBytes (future, contents).wasOk());
    EXPECT_EQ (contents.version, 0x02002700u);
    // False means that there was nothing to migrate, and the programs must then be unchanged.
    EXPECT_FALSE (OrnBankFile::migratePrograms (contents));
    EXPECT_EQ (contents.programs, programs);
}

TEST (BankFile, SoundFontBlockIsKeptOnlyWhenItIsWhole)
{
    const auto programs = patternBank();
    const auto plain = bankFileBytes (programs, OrnBankFile::getWriterVersion(), nullptr);

    // Appends a block whose declared length n and actual number of text bytes can differ, which is
    // how a cut-off text is made.
    const auto withBlock = [&] (const char* magic, uint32_t n, size_t present)
    {
        juce::MemoryBlock bytes (plain);
        const uint8_t header[] = { (uint8_t) magic[0], (uint8_t) magic[1], (uint8_t) magic[2], (uint8_t) magic[3],
                                   (uint8_t) n, (uint8_t) (n >> 8), (uint8_t) (n >> 16), (uint8_t) (n >> 24) };
        bytes.append (header, 8);
        std::vector<uint8_t> body (present, ' ');
        if (! body.empty())
            bytes.append (body.data(), body.size());
        return bytes;
    };

    struct Case { const char* what; juce::MemoryBlock bytes; bool kept; size_t size; };
    // The read succeeds in all of these cases, and only the text is kept or dropped. A text of
    // length 0 still counts as a block. The limit is 2097152 bytes (2 MiB) inclusive, so one byte
    // more drops the text even though all of it is present.
    const Case cases[] = {
        { "no block", plain, false, 0 },
        { "empty text", withBlock ("ORSF", 0, 0), true, 0 },
        { "text cut short", withBlock ("ORSF", 10, 9), false, 0 },
        { "other magic", withBlock ("ORS1", 4, 4), false, 0 },
        { "largest allowed", withBlock ("ORSF", 2097152, 2097152), true, 2097152 },
        { "one byte too long", withBlock ("ORSF", 2097153, 2097153), false, 0 },
    };

    for (auto& c : cases)
    {
        OrnBankFile::Contents contents;
        ASSERT_TRUE (readBytes (c.bytes, contents).wasOk()) << c.what;
        EXPECT_EQ (contents.hasSoundFontBlock, c.kept) << c.what;
        EXPECT_EQ (contents.soundFontText.getSize(), c.size) << c.what;
        EXPECT_EQ (contents.programs, programs) << c.what;
    }
}

TEST (BankFile, OldBanksAreMigratedOnRequest)
{
    auto programs = patternBank();
    // The pattern gives this byte a different value from program to program, so it is set to one
    // known value that the migration changes.
    for (int n = 0; n < OrnEngine::numPrograms; ++n)
        programs[(size_t) (n * ProgramRecord::size + 15)] = 50;   // source-1 filter attack

    OrnBankFile::Contents contents;
    // The version is what marks the bank as old: 0x01001A00 stands for 1.0.26.
    ASSERT_TRUE (readBytes (bankFileBytes (programs, 0x01001A00u, nullptr), contents).wasOk());
    ASSERT_TRUE (OrnBankFile::migratePrograms (contents));

    auto expected = programs;
    migrateProgramData (expected.data(), OrnEngine::bankSize, ProgramRecord::size, 0);
    EXPECT_EQ (contents.programs, expected);
    // A literal result keeps the test from only comparing the migration with itself: the 50 set
    // above must become 35.
    EXPECT_EQ ((int) contents.programs[15], 35);
}

TEST (BankFile, FailedWritesLeaveTheOldFileIntact)
{
    auto folder = freshFolder ("failed-write");
    auto target = folder.getChildFile ("UserPresets.ork8kbank");
    const auto oldPrograms = patternBank();
    ASSERT_TRUE (OrnBankFile::replaceFile (target, oldPrograms.data(), OrnBankFile::getWriterVersion(), nullptr).wasOk());
    const auto before = bytesOf (target);

    // Filled with one value, the new bank cannot be mistaken for the patterned old one when the
    // target is compared.
    std::vector<uint8_t> newPrograms ((size_t) OrnEngine::bankSize, 9);
    const juce::MemoryBlock text ("{}", 2);

    // A folder standing where the file should go.
    auto blocked = folder.getChildFile ("blocked.ork8kbank");
    blocked.createDirectory();
    EXPECT_TRUE (OrnBankFile::replaceFile (blocked, newPrograms.data(), OrnBankFile::getWriterVersion(), &text).failed());
    EXPECT_TRUE (blocked.isDirectory());

    // A missing folder.
    EXPECT_TRUE (OrnBankFile::replaceFile (folder.getChildFile ("no/such/place.ork8kbank"), newPrograms.data(),
                                           OrnBankFile::getWriterVersion(), &text).failed());

   #if JUCE_LINUX || JUCE_MAC
    // The disk fills up: once in the middle of the programs, once only at the final flush of
    // the buffered assignments.
    for (rlim_t limit : { (rlim_t) 10000, (rlim_t) 17300 })
    {
        // The complete file would be 17296 + 8 + 2 = 17306 bytes. A limit of 10000 cuts it inside
        // the programs, and 17300 lets all programs through but not the whole text block.
        juce::Result result = juce::Result::ok();
        {
            // The limit lasts only for this scope, so the checks below run without it.
            const ScopedFileSizeLimit full (limit);
            result = OrnBankFile::replaceFile (target, newPrograms.data(), OrnBankFile::getWriterVersion(), &text);
        }

        EXPECT_TRUE (result.failed()) << limit;
        EXPECT_EQ (result.getErrorMessage(), OrnBankFile::couldNotWriteMessage) << limit;
        EXPECT_EQ (bytesOf (target), before) << limit;

        // An export has no older file to fall back on, so a failed one must remove what it had
        // begun to write.
        auto exported = folder.getChildFile ("export.ork8kbank");
        {
            const ScopedFileSizeLimit full (limit);
            result = OrnBankFile::writeNewFile (exported, newPrograms.data(), OrnBankFile::getWriterVersion(), &text);
        }

        EXPECT_TRUE (result.failed()) << limit;
        EXPECT_FALSE (exported.exists()) << limit;
    }
   #endif

    // Nothing but the intact bank and the blocking folder is left behind.
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (entry.getFileName());
    // Ignoring case puts "blocked" before "UserPresets"; a case-sensitive sort would put the
    // capital letter first.
    names.sort (true);
    EXPECT_EQ (names.joinIntoString (","), "blocked.ork8kbank,UserPresets.ork8kbank");
}
