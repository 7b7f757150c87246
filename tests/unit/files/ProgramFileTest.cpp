/*
 * Tests the single-program file from both ends: written from the engine, damaged or aged by hand
 * at fixed offsets, and read back into a program slot. Reading and importing are separate steps:
 * readFile checks and migrates into a Contents without being given the engine, then
 * importIntoProgram puts the record into a slot and hands the SoundFont assignment to a callback.
 * The layout used throughout is a 16-byte header, a 135-byte record and, from offset 151, a chunk
 * with its tag, length and JSON text.
 */
#include <gtest/gtest.h>

#include "OrnEngine.h"
#include "ProgramFile.h"

namespace
{
    /** What IMPORT SINGLE does once the player said yes: the file read whole, then put into
        the current program. */
    juce::Result importIntoCurrent (OrnEngine& engine, const juce::File& file, const ProgramFile::Migration& migrate,
                                    const ProgramFile::AssignmentStore& store)
    {
        ProgramFile::Contents contents;
        const auto read = ProgramFile::readFile (file, migrate, contents);

        // A failed read keeps its own message and never reaches the engine; only a refusal by
        // importIntoProgram becomes "refused", so a caller can tell which step failed.
        if (read.wasOk() && ! ProgramFile::importIntoProgram (engine, engine.getCurrentProgramIndex(), contents, store))
            return juce::Result::fail ("refused");

        return read;
    }

    struct ProgramFileFixture : ::testing::Test
    {
        juce::TemporaryFile folder { juce::String(), juce::TemporaryFile::useHiddenFile };
        juce::File dir;
        std::unique_ptr<OrnEngine> engine = std::make_unique<OrnEngine>();

        void SetUp() override
        {
            const auto root = juce::SystemStats::getEnvironmentVariable ("ORK_TEST_TMP", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
            // A random 64-bit name keeps tests running at the same time out of each other's
            // folders.
            dir = juce::File (root).getChildFile ("progfile-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            ASSERT_TRUE (dir.createDirectory());
        }

        void TearDown() override { dir.deleteRecursively(); }

        juce::MemoryBlock validFile (const ProgramFile::Assignment& a)
        {
            juce::MemoryOutputStream out;
            ProgramRecord r = engine->getProgramRecord (7);
            EXPECT_TRUE (ProgramFile::writeProgram (out, r, a));
            return out.getMemoryBlock();
        }
    };
}

TEST_F (ProgramFileFixture, WrittenFileHasTheHeaderAndRoundTripsByteForByte)
{
    const ProgramFile::Assignment assignment { "Flute.sf2", 3 };
    const auto target = dir.getChildFile ("a.ork8kprog");
    ASSERT_TRUE (ProgramFile::exportEditBuffer (*engine, target, assignment).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    const auto* b = static_cast<const uint8_t*> (bytes.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) b, 8), "OR8KProg");
    EXPECT_EQ (std::vector<int> (b + 8, b + 16), (std::vector<int> { 1, 0, 39, 0, 0, 0, 0, 0x87 }));
    EXPECT_EQ (std::memcmp (b + 16, engine->getEditBuffer().bytes, 135), 0);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) b + 151, 4), "ORS1");

    // Import into another program and export again: the same bytes.
    engine->selectProgram (20);
    ProgramFile::Assignment stored;
    int storedFor = -1;
    ASSERT_TRUE (importIntoCurrent (*engine, target, nullptr,
                                   [&] (int p, const ProgramFile::Assignment& a) { storedFor = p; stored = a; }).wasOk());
    EXPECT_EQ (storedFor, 20);
    EXPECT_TRUE (stored == assignment);

    const auto again = dir.getChildFile ("b.ork8kprog");
    // The export reads the edit buffer, not the slot, so matching bytes need an import into the
    // current program to reach that buffer too.
    ASSERT_TRUE (ProgramFile::exportEditBuffer (*engine, again, stored).wasOk());
    juce::MemoryBlock second;
    ASSERT_TRUE (again.loadFileAsData (second));
    // Bytes after the name's NUL are not defined; everything else matches.
    ASSERT_EQ (bytes.getSize(), second.getSize());
    const auto* c = static_cast<const uint8_t*> (second.getData());
    // The 140 bytes of header and parameters are compared first, then the name as a C string, then
    // everything from the chunk at 151 on. Within the 11-byte name field, differences behind the
    // NUL are thus let through.
    EXPECT_EQ (std::memcmp (b, c, 16 + 124), 0);
    EXPECT_STREQ ((const char*) b + 16 + 124, (const char*) c + 16 + 124);
    EXPECT_EQ (std::memcmp (b + 151, c + 151, bytes.getSize() - 151), 0);
}

TEST_F (ProgramFileFixture, DamagedFilesAreRefusedAndLeaveTheBankAlone)
{
    const auto good = validFile ({ "", 0 });
    // The length is taken from the text itself, so a case built with this is wrong in its text
    // alone, or has length 0 for the empty text. writeInt stores the low byte first.
    const auto chunkText = [] (const std::string& utf8)
    {
        juce::MemoryOutputStream out;
        out.write ("ORS1", 4);
        out.writeInt ((int) utf8.size());
        out.write (utf8.data(), utf8.size());
        return out.getMemoryBlock();
    };
    const auto withChunk = [&] (const juce::MemoryBlock& chunk)
    {
        juce::MemoryBlock b (good.getData(), ProgramFile::sizeWithoutChunk);
        b.append (chunk.getData(), chunk.getSize());
        return b;
    };
    // Each copy has a single byte changed: the fourth letter of the header tag, the last byte of
    // the length (134 instead of 135), or the first letter of the chunk tag.
    auto wrongMagic = good;  static_cast<char*> (wrongMagic.getData())[3] = 'X';
    auto wrongLength = good; static_cast<uint8_t*> (wrongLength.getData())[15] = 0x86;
    auto wrongChunkMagic = good; static_cast<char*> (wrongChunkMagic.getData())[151] = 'X';

    struct Case { const char* what; juce::MemoryBlock bytes; };
    // The 154-byte case ends three bytes after the record, too few for a chunk's eight-byte head,
    // so such a remainder is refused and not ignored. The nested case has balanced brackets; a
    // parser that recurses once for each of them could run out of stack before it reports
    // anything.
    const std::vector<Case> cases {
        { "empty", juce::MemoryBlock() },
        { "header cut", juce::MemoryBlock (good.getData(), 10) },
        { "record cut", juce::MemoryBlock (good.getData(), 100) },
        { "3 bytes after the record", juce::MemoryBlock (good.getData(), 154) },
        { "chunk text cut", juce::MemoryBlock (good.getData(), good.getSize() - 1) },
        { "wrong magic", wrongMagic },
        { "wrong length", wrongLength },
        { "wrong chunk magic", wrongChunkMagic },
        { "chunk length 0", withChunk (chunkText ("")) },
        { "not JSON", withChunk (chunkText ("{file")) },
        { "not an object", withChunk (chunkText ("[1]")) },
        { "decimal preset", withChunk (chunkText ("{\"file\": \"a\", \"preset\": 3.0}")) },
        { "string preset", withChunk (chunkText ("{\"file\": \"a\", \"preset\": \"3\"}")) },
        { "negative preset", withChunk (chunkText ("{\"file\": \"a\", \"preset\": -1}")) },
        { "file not a string", withChunk (chunkText ("{\"file\": 1, \"preset\": 3}")) },
        { "file name not UTF-8", withChunk (chunkText ("{\"file\": \"a\xCC\", \"preset\": 3}")) },
        { "a lone lead byte ends the file", withChunk (chunkText ("{\"file\": \"a\", \"preset\": 3}\xCC")) },
        { "nested past any writer", withChunk (chunkText (std::string (100000, '[') + std::string (100000, ']'))) },
    };

    engine->selectProgram (4);
    // Taken after selectProgram, so nothing the selection does can count as a change made by an
    // import.
    const juce::MemoryBlock bankBefore (engine->getBankData(), OrnEngine::bankSize);
    int stores = 0;

    for (const auto& c : cases)
    {
        const auto file = dir.getChildFile ("bad.ork8kprog");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto result = importIntoCurrent (*engine, file, nullptr, [&] (int, const ProgramFile::Assignment&) { ++stores; });
        EXPECT_EQ (result.getErrorMessage(), ProgramFile::loadFailedMessage) << c.what;
    }

    EXPECT_EQ (stores, 0);
    EXPECT_EQ (juce::MemoryBlock (engine->getBankData(), OrnEngine::bankSize), bankBefore);

    // Accepted variants: no chunk at all, and bytes after a complete chunk.
    const auto plain = dir.getChildFile ("plain.ork8kprog");
    ASSERT_TRUE (plain.replaceWithData (good.getData(), ProgramFile::sizeWithoutChunk));
    EXPECT_TRUE (importIntoCurrent (*engine, plain, nullptr, nullptr).wasOk());
    // The chunk's length says where its text ends, so the four bytes behind it are not taken for
    // JSON.
    auto trailing = withChunk (chunkText ("{\"file\": \"a\", \"preset\": 3}"));
    trailing.append ("junk", 4);
    ASSERT_TRUE (plain.replaceWithData (trailing.getData(), trailing.getSize()));
    EXPECT_TRUE (importIntoCurrent (*engine, plain, nullptr, nullptr).wasOk());
}

TEST_F (ProgramFileFixture, OlderFilesAreMigratedAndFailedWritesReportAndKeepTheTarget)
{
    auto old = validFile ({ "", 0 });
    // Byte 10 is the third part of the version, so 1.0.39 becomes 1.0.26, which the migration
    // function receives packed as 0x01001A00 (0x1A is 26).
    static_cast<uint8_t*> (old.getData())[10] = 26;
    const auto file = dir.getChildFile ("old.ork8kprog");
    ASSERT_TRUE (file.replaceWithData (old.getData(), old.getSize()));

    uint32_t seenVersion = 0;
    const auto migrate = [&] (uint8_t* data, int total, int size, uint32_t version)
    {
        seenVersion = version;
        EXPECT_EQ (total, 135);
        EXPECT_EQ (size, 135);
        // The 42 serves as a mark: finding it in the slot afterwards shows that the migrated bytes
        // are the ones imported.
        data[0] = 42;
        return true;
    };
    ASSERT_TRUE (importIntoCurrent (*engine, file, migrate, nullptr).wasOk());
    EXPECT_EQ (seenVersion, 0x01001A00u);
    EXPECT_EQ (engine->getProgramRecord (engine->getCurrentProgramIndex()).bytes[0], 42);

    const auto unreachable = dir.getChildFile ("missing-folder").getChildFile ("x.ork8kprog");
    EXPECT_EQ (ProgramFile::exportEditBuffer (*engine, unreachable, {}).getErrorMessage(), ProgramFile::writeFailedMessage);
    EXPECT_FALSE (unreachable.exists());
}

// A protected bank (a tutorial playing its own program) takes no record, and then no SoundFont
// choice either: the slot and its choice stay together.
TEST_F (ProgramFileFixture, AProtectedBankTakesNeitherTheRecordNorTheAssignment)
{
    const auto file = dir.getChildFile ("p.ork8kprog");
    const auto bytes = validFile ({ "Bell.sf2", 3 });
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    ProgramFile::Contents contents;
    ASSERT_TRUE (ProgramFile::readFile (file, nullptr, contents).wasOk());

    engine->selectProgram (4);
    const juce::MemoryBlock bankBefore (engine->getBankData(), OrnEngine::bankSize);
    engine->setWriteProtected (true);
    int stores = 0;

    EXPECT_FALSE (ProgramFile::importIntoProgram (*engine, 4, contents, [&] (int, const ProgramFile::Assignment&) { ++stores; }));
    EXPECT_FALSE (ProgramFile::importIntoProgram (*engine, OrnEngine::numPrograms, contents, nullptr)) << "no such slot";
    EXPECT_EQ (stores, 0);
    EXPECT_EQ (juce::MemoryBlock (engine->getBankData(), OrnEngine::bankSize), bankBefore);

    engine->setWriteProtected (false);
    // The same contents go in once protection is off, so the earlier refusal of slot 4 came from
    // the protection and not from the record. The callback runs once, for the accepted import.
    EXPECT_TRUE (ProgramFile::importIntoProgram (*engine, 4, contents, [&] (int, const ProgramFile::Assignment&) { ++stores; }));
    EXPECT_EQ (stores, 1);
}
