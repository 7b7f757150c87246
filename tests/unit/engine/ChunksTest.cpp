/*
 * Tests how the engine saves and loads its state: one program, the system settings and a whole
 * bank file. Chunks are written from a source engine, sometimes altered at single bytes, and read
 * into a new target engine whose values are then compared. Where it matters, a RecordingListener
 * notes which notifications the read sent. Refused data must leave the target as it was, so those
 * tests also look at a value that a partial read would have changed.
 */
#include <gtest/gtest.h>

#include "OrnEngine.h"
#include "RecordingListener.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    // The 72 bytes are a 10-byte header and 31 settings of 2 bytes each. EXPECT is used because
    // ASSERT cannot return from a function that has a return value.
    std::vector<uint8_t> settingsChunk (const OrnEngine& engine)
    {
        std::vector<uint8_t> chunk ((size_t) OrnEngine::systemSettingsChunkSize);
        EXPECT_EQ (engine.writeSystemSettingsChunk (chunk.data(), (int) chunk.size()), 72);
        return chunk;
    }

    // Overwrites setting i in place, high byte first. Setting 0 sits at bytes 10 and 11, and 4400
    // is stored as 0x11 0x30.
    void putSetting (std::vector<uint8_t>& chunk, int i, int value)
    {
        chunk[(size_t) (10 + 2 * i)] = (uint8_t) ((value >> 8) & 0xFF);
        chunk[(size_t) (11 + 2 * i)] = (uint8_t) (value & 0xFF);
    }

    // Uses the folder named by the environment variable if it is set, otherwise the system's
    // temporary folder. It is not emptied between runs, so tests must replace the files they use.
    juce::File testFolder()
    {
        const char* tmp = std::getenv ("ORK_TEST_TMP");
        auto folder = tmp != nullptr ? juce::File (tmp) : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = folder.getChildFile ("engine-chunks");
        folder.createDirectory();
        return folder;
    }
}

TEST (ProgramChunk, RoundTripReproducesTheEditBuffer)
{
    OrnEngine source;
    source.setParameter (3, 77);
    source.setParameter (110, -40);
    source.setProgramName (0, "ROUND\xC2\xA5");

    // The filler byte 0xEE makes it visible that the refused write below has not touched the
    // buffer.
    std::vector<uint8_t> chunk (200, 0xEE);
    // A program chunk takes 145 bytes: a 10-byte header and a record of 135. With room for one
    // less the write returns 0.
    EXPECT_EQ (source.writeProgramChunk (chunk.data(), 144), 0);
    EXPECT_EQ (chunk[0], 0xEE);
    ASSERT_EQ (source.writeProgramChunk (chunk.data(), (int) chunk.size()), 145);

    // The last two bytes are the record length, high byte first: 0x0087 is 135.
    const uint8_t header[] = { 'O', 'R', 'K', 'P', 0x01, 0x00, 0x1B, 0x00, 0x00, 0x87 };
    EXPECT_EQ (std::memcmp (chunk.data(), header, sizeof (header)), 0);

    OrnEngine target;
    RecordingListener listener;
    // Declared after the engine and the listener, so it is destroyed before them while both still
    // exist.
    ScopedRegistration registration (target, listener);
    // The target stands at another program than the source, which shows that the chunk goes into
    // the current program and does not change the selection. Calls recorded up to here are cleared
    // so that the read's own can be compared exactly.
    target.selectProgram (5);
    listener.calls.clear();

    ASSERT_TRUE (target.readProgramChunk (chunk.data(), 145));
    EXPECT_EQ (target.getCurrentProgramIndex(), 5);
    EXPECT_EQ (target.getParameter (3), 77);
    EXPECT_EQ (target.getParameter (110), -40);
    EXPECT_EQ (target.getProgramName (5), juce::String::fromUTF8 ("ROUND\xC2\xA5"));
    EXPECT_TRUE (target.getEditBuffer().parametersEqual (source.getEditBuffer()));
    // The whole list is compared: loading a program sends one notification and none for single
    // parameters.
    EXPECT_EQ (listener.calls, std::vector<std::string> { "programListChanged" });
    EXPECT_TRUE (target.isParameterChangePending (3));
}

TEST (ProgramChunk, MalformedChunksAreRefusedWithoutChange)
{
    OrnEngine source;
    source.setParameter (3, 77);
    // One byte longer than a chunk, so the 146-byte case below reads within the buffer.
    std::vector<uint8_t> good (146);
    source.writeProgramChunk (good.data(), 146);

    // An offset of -1 leaves the bytes alone, so such a case tests the size by itself.
    struct Case { const char* what; int size; int offset; uint8_t byte; };
    const Case cases[] = {
        { "144 bytes", 144, -1, 0 },
        { "146 bytes", 146, -1, 0 },
        { "length 00 86", 145, 9, 0x86 },
        { "magic", 145, 3, 'Q' },
    };

    for (auto& c : cases)
    {
        auto chunk = good;
        if (c.offset >= 0)
            chunk[(size_t) c.offset] = c.byte;

        OrnEngine target;
        const ProgramRecord before = target.getEditBuffer();
        EXPECT_FALSE (target.readProgramChunk (chunk.data(), c.size)) << c.what;
        // Compares the raw record, so a change to the name would be noticed as well as one to a
        // parameter.
        EXPECT_EQ (std::memcmp (target.getEditBuffer().bytes, before.bytes, ProgramRecord::size), 0) << c.what;
    }

    OrnEngine target;
    EXPECT_FALSE (target.readProgramChunk (nullptr, 145));
}

TEST (SystemSettingsChunk, ValuesAreWrittenBigEndianInTheirScale)
{
    OrnEngine engine;
    engine.setSystemSetting (OrnEngine::breathCurve, -100.0f);
    engine.setSystemSetting (OrnEngine::vibratoDepth, 20.0f);
    engine.setSystemSetting (OrnEngine::glideDepth, 80.0f);
    const auto chunk = settingsChunk (engine);

    const uint8_t header[] = { 'O', 'R', 'K', 'G', 0x01, 0x00, 0x23, 0x00, 0x00, 0x3E };
    EXPECT_EQ (std::memcmp (chunk.data(), header, sizeof (header)), 0);

    struct Case { int setting; uint8_t high, low; };
    // Stored values are 16-bit integers. Tuning is kept in tenths, so 0x1130 is 4400 for 440.0,
    // and negative values use two's complement, so -100 becomes 0xFF9C.
    const Case cases[] = {
        { OrnEngine::outputLevel, 0x00, 0x64 },
        { OrnEngine::tuning, 0x11, 0x30 },
        { OrnEngine::allPassFrequency, 0x02, 0xA3 },
        { OrnEngine::vibratoReturn, 0x00, 0x0E },
        { OrnEngine::breathCurve, 0xFF, 0x9C },
        { OrnEngine::vibratoDepth, 0x00, 0x14 },
        { OrnEngine::glideDepth, 0x00, 0x50 },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (chunk[(size_t) (10 + 2 * c.setting)], c.high) << c.setting;
        EXPECT_EQ (chunk[(size_t) (11 + 2 * c.setting)], c.low) << c.setting;
    }

    // One byte less than needed; nothing may be written and the result is 0.
    std::vector<uint8_t> small (71);
    EXPECT_EQ (engine.writeSystemSettingsChunk (small.data(), 71), 0);
}

TEST (SystemSettingsChunk, ReadingRestoresValuesAndReplacesBadOnes)
{
    OrnEngine source;
    source.setSystemSetting (OrnEngine::breathCurve, 50.0f);
    source.setSystemSetting (OrnEngine::outputLevel, 80.0f);
    source.setSystemSetting (OrnEngine::vibratoReturn, 1.4f);
    source.setSystemSetting (OrnEngine::vibratoDepth, 20.0f);
    source.setSystemSetting (OrnEngine::glideDepth, 80.0f);

    // tuningStored is the raw number put into the chunk, ten times the value in Hz; breathCurve
    // and tuning are what the target must hold after reading.
    struct Case { const char* what; int versionPatch; int tuningStored; float breathCurve; float tuning; };
    // The second case stores a breath curve of 50 but must read 0, because the version decides
    // whether that field counts. In the third, 4500 is out of range and 440.0 takes its place
    // while the rest of the chunk is still accepted.
    const Case cases[] = {
        { "current version", 0x23, 4400, 50.0f, 440.0f },
        { "1.0.34 has no breath curve", 0x22, 4420, 0.0f, 442.0f },
        { "tuning out of range", 0x23, 4500, 50.0f, 440.0f },
    };

    for (auto& c : cases)
    {
        auto chunk = settingsChunk (source);
        // Byte 6 is the last part of the version: 0x23 is 35 and 0x22 is 34.
        chunk[6] = (uint8_t) c.versionPatch;
        putSetting (chunk, OrnEngine::tuning, c.tuningStored);

        OrnEngine target;
        RecordingListener listener;
        ScopedRegistration registration (target, listener);

        ASSERT_TRUE (target.readSystemSettingsChunk (chunk.data(), (int) chunk.size())) << c.what;
        EXPECT_EQ (target.getSystemSetting (OrnEngine::breathCurve), c.breathCurve) << c.what;
        EXPECT_EQ (target.getSystemSetting (OrnEngine::tuning), c.tuning) << c.what;
        EXPECT_EQ (target.getSystemSetting (OrnEngine::outputLevel), 80.0f) << c.what;
        EXPECT_FLOAT_EQ (target.getSystemSetting (OrnEngine::vibratoReturn), 1.4f) << c.what;
        EXPECT_EQ (target.getSystemSetting (OrnEngine::vibratoDepth), 20.0f) << c.what;
        EXPECT_EQ (target.getSystemSetting (OrnEngine::glideDepth), 80.0f) << c.what;
        // One notification for each of the 31 settings, including those whose stored value was
        // replaced.
        EXPECT_EQ (listener.count ("systemSettingChanged"), 31) << c.what;
    }

    OrnEngine target;
    auto chunk = settingsChunk (source);
    EXPECT_FALSE (target.readSystemSettingsChunk (chunk.data(), 71));
    chunk[0] = 'X';
    EXPECT_FALSE (target.readSystemSettingsChunk (chunk.data(), 72));
    // The chunk holds an output level of 80, so finding 100 shows that neither refused read got as
    // far as storing it.
    EXPECT_EQ (target.getSystemSetting (OrnEngine::outputLevel), 100.0f);
}

TEST (LegacyBankFile, ReadsTheBankAndFillsGlideForOldVersions)
{
    const auto folder = testFolder();

    struct Case { const char* what; uint8_t version[4]; bool glideFilled; };
    const Case cases[] = {
        { "version 0x2000", { 0x00, 0x00, 0x20, 0x00 }, true },
        { "version 0x2100", { 0x00, 0x00, 0x21, 0x00 }, false },
    };

    for (auto& c : cases)
    {
        juce::MemoryOutputStream data;
        data.write ("ORK2", 4);
        data.write (c.version, 4);
        // Two 16-bit numbers, high byte first: 0x0080 is 128 programs and 0x0087 is 135 bytes per
        // record.
        const uint8_t counts[] = { 0x00, 0x80, 0x00, 0x87 };
        data.write (counts, 4);
        for (int n = 0; n < 128; ++n)
        {
            ProgramRecord r {};
            // Gives programs different values so that a shifted record would show: program 64
            // holds 64 and program 127 holds 27.
            r.setValue (0, n % 100);
            // Parameters 78 to 80 get values unlike the ones filled in for old versions (1, 100
            // and 2), so the checks can tell whether they were kept or replaced.
            r.setValue (78, 0);
            r.setValue (79, 33);
            r.setValue (80, 44);
            std::memcpy (r.name(), "LEGACY", 6);
            data.write (r.bytes, ProgramRecord::size);
        }

        const auto file = folder.getChildFile ("UserPresets.dat");
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getDataSize()));

        OrnEngine engine;
        RecordingListener listener;
        ScopedRegistration registration (engine, listener);
        const ProgramRecord editBefore = engine.getEditBuffer();

        ASSERT_TRUE (engine.readBankFile (file)) << c.what;
        // The first, a middle and the last program, to catch a read that stops early.
        for (int n : { 0, 64, 127 })
        {
            const auto& r = engine.getProgramRecord (n);
            EXPECT_EQ (r.getValue (0), n % 100);
            EXPECT_EQ (r.getValue (78), c.glideFilled ? 1 : 0) << c.what;
            EXPECT_EQ (r.getValue (79), c.glideFilled ? 100 : 33) << c.what;
            EXPECT_EQ (r.getValue (80), c.glideFilled ? 2 : 44) << c.what;
        }
        // Reading a bank replaces the stored programs but leaves the edit buffer alone and sends
        // no notifications.
        EXPECT_TRUE (engine.getEditBuffer().parametersEqual (editBefore));
        EXPECT_TRUE (listener.calls.empty());
    }
}

TEST (LegacyBankFile, DamagedFilesLeaveTheBankAlone)
{
    const auto folder = testFolder();

    juce::MemoryOutputStream good;
    good.write ("ORK2", 4);
    const uint8_t header[] = { 0, 0, 0x21, 0, 0x00, 0x80, 0x00, 0x87 };
    good.write (header, 8);
    // Fills the programs with the byte 9, unlike the 90 expected further down, so that a partly
    // loaded bank would be noticed.
    std::vector<uint8_t> programs ((size_t) OrnEngine::bankSize, 9);
    good.write (programs.data(), programs.size());

    // keep is how many bytes of the valid file remain. offset is the byte to overwrite, or -1 for
    // none.
    struct Case { const char* what; size_t keep; int offset; uint8_t byte; };
    // A full file is a 12-byte header and 128 × 135 = 17280 bytes of programs. The two truncated
    // cases miss one byte of each part; offsets 9 and 11 are the low bytes of the program count
    // and the record size.
    const Case cases[] = {
        { "truncated programs", 12 + 17279, -1, 0 },
        { "truncated header", 11, -1, 0 },
        { "wrong magic", 12 + 17280, 3, '3' },
        { "127 programs", 12 + 17280, 9, 0x7F },
        { "record size 136", 12 + 17280, 11, 0x88 },
    };

    for (auto& c : cases)
    {
        juce::MemoryBlock bytes (good.getData(), c.keep);
        if (c.offset >= 0)
            static_cast<uint8_t*> (bytes.getData())[c.offset] = c.byte;

        const auto file = folder.getChildFile ("damaged.dat");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        OrnEngine engine;
        EXPECT_FALSE (engine.readBankFile (file)) << c.what;
        // A new engine holds 90 here, so this shows that its own bank is still in place.
        EXPECT_EQ (engine.getProgramRecord (5).getValue (109), 90) << c.what;
    }

    OrnEngine engine;
    // A file that does not exist is reported as a failed read as well.
    EXPECT_FALSE (engine.readBankFile (folder.getChildFile ("missing.dat")));
}
