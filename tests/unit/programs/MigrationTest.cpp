/*
 * Pins down how records from old versions are converted to the present envelope curves and pitch
 * handling, and which data must be refused untouched. Most tests set a few bytes in a blank
 * record, run migrateProgramData on a copy of it and compare single bytes with known results. The
 * later tests follow the same conversion through the layers around it: a whole bank, the program
 * chunk check, the engine's chunk reader and the bank a new engine holds. The version decides:
 * 1.0.26 and 0 are converted, while 1.0.27, 1.0.30 and 1.0.39 are left as they are.
 */
#include <gtest/gtest.h>

#include "OrnEngine.h"
#include "OrnProgramMigration.h"
#include "ProgramRecord.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // One byte per part of the version, highest first: 0x1A is 26, so this reads 1.0.26. A program
    // chunk holds the same four bytes in the same order.
    constexpr uint32_t version1026 = 0x01001A00u;

    struct Envelope
    {
        const char* what;
        int base;        // first of attack, decay, sustain, release, depth
        // Picks the expected curve. Attack converts alike everywhere, but decay and release do
        // not: a release of 50 becomes 49 in a filter envelope and 24 in an amplifier one.
        bool amplifier;
    };

    // The bases of source 2 lie 26 above those of source 1, so one loop over this table covers all
    // four envelopes.
    const Envelope envelopes[] = {
        { "source 1 filter", 15, false },
        { "source 1 amplifier", 20, true },
        { "source 2 filter", 41, false },
        { "source 2 amplifier", 46, true },
    };

    ProgramRecord blankRecord()
    {
        // The empty braces zero the whole record, so a test sees the effect of just the bytes it
        // sets. Sustain is therefore 0 unless a test says otherwise, and that matters for decay.
        ProgramRecord r {};
        // Five bytes, to take the terminator along.
        std::memcpy (r.name(), "TEST", 5);
        return r;
    }

    // Takes the record by value, so the caller's stays unconverted and can be used again in a
    // loop. The default version 0 counts as old and is converted.
    ProgramRecord migrated (ProgramRecord r, uint32_t version = 0)
    {
        EXPECT_TRUE (migrateProgramData (r.bytes, ProgramRecord::size, ProgramRecord::size, version));
        return r;
    }
}

TEST (ProgramMigration, AttackTimesFollowTheNewCurve)
{
    // Pairs of old and new value. The new curve is lower in the middle and meets the old one at
    // both ends: 50 becomes 35, while 0 and 100 stay.
    const int table[][2] = { { 0, 0 }, { 10, 0 }, { 25, 5 }, { 50, 35 }, { 75, 83 }, { 100, 100 } };

    for (auto& env : envelopes)
        for (auto& row : table)
        {
            auto r = blankRecord();
            r.setValue (env.base, row[0]);
            EXPECT_EQ (migrated (r).getValue (env.base), row[1]) << env.what << " attack " << row[0];
        }
}

TEST (ProgramMigration, DecayAndReleaseTimesFollowTheNewCurves)
{
    // Sustain is part of the row because the converted decay depends on it: an amplifier decay of
    // 50 becomes 24 at sustain 0 but 39 at sustain 50. A filterNew of -1 means the row gives no
    // expectation for filter envelopes.
    struct Row { int sustain, old, filterNew, amplifierNew; };

    const Row decays[] = {
        { 0, 25, 20, 3 }, { 0, 50, 49, 24 }, { 0, 75, 75, 66 },
        { 50, 25, -1, 7 }, { 50, 50, -1, 39 }, { 50, 75, -1, 81 },
    };

    for (auto& env : envelopes)
        for (auto& row : decays)
        {
            const int expected = env.amplifier ? row.amplifierNew : row.filterNew;
            if (expected < 0)
                continue;

            auto r = blankRecord();
            // Decay and sustain are the second and third byte of an envelope, hence base + 1 and
            // base + 2.
            r.setValue (env.base + 1, row.old);
            r.setValue (env.base + 2, row.sustain);
            EXPECT_EQ (migrated (r).getValue (env.base + 1), expected)
                << env.what << " decay " << row.old << " sustain " << row.sustain;
        }

    // Columns are the old value, the new filter value and the new amplifier value. The last row
    // starts above the range and must come out as 100.
    const int releases[][3] = { { 25, 20, 3 }, { 50, 49, 24 }, { 75, 75, 66 }, { 100, 100, 100 }, { 120, 100, 100 } };

    for (auto& env : envelopes)
        for (auto& row : releases)
        {
            auto r = blankRecord();
            r.setValue (env.base + 3, row[0]);
            EXPECT_EQ (migrated (r).getValue (env.base + 3), env.amplifier ? row[2] : row[1])
                << env.what << " release " << row[0];
        }
}

TEST (ProgramMigration, SustainKeepsItsValueAndFullSustainDropsTheDecay)
{
    for (auto& env : envelopes)
    {
        for (int sustain : { 0, 1, 25, 50, 99, 100 })
        {
            auto r = blankRecord();
            r.setValue (env.base + 2, sustain);
            EXPECT_EQ (migrated (r).getValue (env.base + 2), sustain) << env.what << " sustain " << sustain;
        }

        // With sustain at 100 a decay has nowhere to fall, so 40 and 99 both become 0. From 100
        // upwards the result is 100, which also covers the out-of-range 110.
        const int decays[][2] = { { 40, 0 }, { 99, 0 }, { 100, 100 }, { 110, 100 } };

        for (auto& row : decays)
        {
            auto r = blankRecord();
            r.setValue (env.base + 1, row[0]);
            r.setValue (env.base + 2, 100);
            EXPECT_EQ (migrated (r).getValue (env.base + 1), row[1]) << env.what << " decay " << row[0];
        }
    }
}

TEST (ProgramMigration, PitchEnvelopeSustainIsFoldedIntoThePitch)
{
    // No pitch envelope: pitch and cutoff stay, only the envelope bytes are re-chosen.
    auto plain = blankRecord();
    // Parameter 4, the pitch envelope depth, stays 0 here. The filter sustain of 80 (parameter 17)
    // is set already, so that the bent record below differs from this one in the depth alone.
    plain.setValue (0, 3);
    plain.setValue (1, -40);
    plain.setValue (10, 55);
    plain.setValue (13, 38);
    plain.setValue (17, 80);
    const auto still = migrated (plain);
    EXPECT_EQ (still.getValue (0), 3);
    EXPECT_EQ (still.getValue (1), -40);
    EXPECT_EQ (still.getValue (10), 55);

    // A held pitch envelope raised the old pitch; the new voice gets that rise as FREQ/FINE,
    // and the key-tracked cutoff moves down by the tracked share of it so it stays in place.
    auto bent = plain;
    bent.setValue (4, 100);
    const auto moved = migrated (bent);
    // FREQ counts whole steps and FINE hundredths of them, so 3 and -40 make 2.60. The converted
    // pair must add up to more than 3.60.
    const double before = 3 - 0.40;
    const double after = moved.getValue (0) + moved.getValue (1) * 0.01;
    EXPECT_GT (after, before + 1.0);
    // The rise has to be split between the two parameters: whatever does not fit into FINE's range
    // of -100 to 100 must go into FREQ.
    EXPECT_LE (moved.getValue (1), 100);
    EXPECT_GE (moved.getValue (1), -100);
    EXPECT_LE (moved.getValue (10), 55);
}

TEST (ProgramMigration, FilterDepthIsAlwaysReChosen)
{
    auto r = blankRecord();
    r.setValue (10, 40);
    r.setValue (13, 38);
    // A depth of 0 must stay 0, whatever the cutoff and key tracking set above.
    r.setValue (19, 0);
    EXPECT_EQ (migrated (r).getValue (19), 0);

    // A larger old depth never maps to a smaller new one.
    int previous = -1;
    // Starting from -1 lets the first result be 0. The record can be changed in place from step to
    // step because each conversion works on a copy.
    for (int depth = 0; depth <= 100; depth += 10)
    {
        r.setValue (19, depth);
        const int now = migrated (r).getValue (19);
        EXPECT_GE (now, previous) << "depth " << depth;
        previous = now;
    }
    // Without this check, a conversion that turned every depth into 0 would pass the loop.
    EXPECT_GT (previous, 0);
}

TEST (ProgramMigration, RefusesDataThatDoesNotQualify)
{
    auto r = blankRecord();
    // An attack of 50 would turn into 35, so a conversion that ran in spite of the refusal shows
    // up in the byte comparison.
    r.setValue (15, 50);
    const auto before = r;

    struct Case { const char* what; int total; int size; uint32_t version; };
    const Case cases[] = {
        { "version 1.0.27", 135, 135, 0x01001B00u },
        { "version 1.0.39", 135, 135, 0x01002700u },
        { "record of 108 bytes", 108, 108, 0 },
        { "not a whole number of records", 134, 135, 0 },
    };

    for (auto& c : cases)
    {
        auto copy = r;
        // The copy is a full record even where the stated total is smaller, so comparing the full
        // size stays within it.
        EXPECT_FALSE (migrateProgramData (copy.bytes, c.total, c.size, c.version)) << c.what;
        EXPECT_EQ (std::memcmp (copy.bytes, before.bytes, ProgramRecord::size), 0) << c.what;
    }

    // 128 records of 135 bytes make 17280, so this is one byte too long. Refusal must come before
    // the first record is touched, and the 50 in byte 15 would reveal it otherwise.
    std::vector<uint8_t> bank (17281, 0);
    bank[15] = 50;
    const auto bankBefore = bank;
    EXPECT_FALSE (migrateProgramData (bank.data(), 17281, 135, 0));
    EXPECT_EQ (bank, bankBefore);

    // Zero bytes are a whole number of records, namely none: the call succeeds and changes
    // nothing.
    EXPECT_TRUE (migrateProgramData (bank.data(), 0, 135, 0));
    EXPECT_EQ (bank, bankBefore);
}

TEST (ProgramMigration, BankMigratesEveryRecordAlike)
{
    auto r = blankRecord();
    r.setValue (15, 50);
    r.setValue (47, 50);
    // The single conversion serves as the reference for each record of the bank.
    const auto one = migrated (r, version1026);

    std::vector<uint8_t> bank ((size_t) OrnEngine::bankSize);
    for (int n = 0; n < OrnEngine::numPrograms; ++n)
        std::memcpy (bank.data() + n * ProgramRecord::size, r.bytes, ProgramRecord::size);

    ASSERT_TRUE (migrateProgramData (bank.data(), OrnEngine::bankSize, ProgramRecord::size, version1026));

    for (int n = 0; n < OrnEngine::numPrograms; ++n)
        EXPECT_EQ (std::memcmp (bank.data() + n * ProgramRecord::size, one.bytes, ProgramRecord::size), 0) << n;

    // Shows that the reference itself was converted; the comparisons above would also hold if
    // neither side had changed.
    EXPECT_EQ (one.getValue (15), 35);
    EXPECT_EQ (std::memcmp (one.name(), "TEST", 5), 0);
}

TEST (ProgramChunkCheck, ValidChunksAreMigratedAndRestamped)
{
    auto r = blankRecord();
    r.setValue (15, 50);

    // Builds a chunk of 145 bytes: four of magic, four of version, a two-byte length with the high
    // byte first (0x0087 is 135), then the record from byte 10.
    const auto chunkOf = [&] (const uint8_t (&version)[4])
    {
        std::vector<uint8_t> chunk (145);
        std::memcpy (chunk.data(), "ORKP", 4);
        std::memcpy (chunk.data() + 4, version, 4);
        chunk[8] = 0x00;
        chunk[9] = 0x87;
        std::memcpy (chunk.data() + 10, r.bytes, ProgramRecord::size);
        return chunk;
    };

    const uint8_t v1026[4] = { 1, 0, 26, 0 };
    auto old = chunkOf (v1026);
    ASSERT_TRUE (isValidProgramChunk (old.data(), 145, 135));
    // 0x1B is 27. The new stamp matters as much as the new data: a chunk still marked 1.0.26 would
    // be converted again on the next check, taking 35 down further.
    const uint8_t stamped[4] = { 0x01, 0x00, 0x1B, 0x00 };
    EXPECT_EQ (std::memcmp (old.data() + 4, stamped, 4), 0);
    // Record bytes are signed, hence the cast before comparing.
    EXPECT_EQ ((int) (int8_t) old[10 + 15], 35);

    const uint8_t v1030[4] = { 1, 0, 30, 0 };
    auto recent = chunkOf (v1030);
    const auto recentBefore = recent;
    ASSERT_TRUE (isValidProgramChunk (recent.data(), 145, 135));
    // A later version keeps its own stamp and is not set back to 1.0.27.
    EXPECT_EQ (recent, recentBefore);

    // An offset of -1 leaves the bytes alone, so that only the stated size is wrong.
    struct Case { const char* what; int size; int offset; uint8_t byte; };
    const Case refused[] = {
        { "short", 144, -1, 0 },
        { "under ten bytes", 9, -1, 0 },
        { "length field", 145, 9, 0x86 },
        { "magic", 145, 0, 'X' },
    };

    for (auto& c : refused)
    {
        auto chunk = chunkOf (v1026);
        if (c.offset >= 0)
            chunk[(size_t) c.offset] = c.byte;
        const auto before = chunk;
        // Only the size argument shrinks; the buffer keeps its 145 bytes. The chunk is of an old
        // version, so a refusal that came after conversion or stamping would show in the
        // comparison.
        EXPECT_FALSE (isValidProgramChunk (chunk.data(), c.size, 135)) << c.what;
        EXPECT_EQ (chunk, before) << c.what;
    }
}

TEST (ProgramMigration, EngineReadersMigrateOldPrograms)
{
    auto r = blankRecord();
    r.setValue (15, 50);
    r.setValue (20, 75);

    // Program chunk of 1.0.26.
    std::vector<uint8_t> chunk (145);
    std::memcpy (chunk.data(), "ORKP", 4);
    const uint8_t v1026[4] = { 1, 0, 26, 0 };
    std::memcpy (chunk.data() + 4, v1026, 4);
    // Byte 8, the high half of the length, is already zero from the vector.
    chunk[9] = 0x87;
    std::memcpy (chunk.data() + 10, r.bytes, ProgramRecord::size);

    OrnEngine engine;
    ASSERT_TRUE (engine.readProgramChunk (chunk.data(), 145));
    EXPECT_EQ (engine.getEditBuffer().getValue (15), 35);
    EXPECT_EQ (engine.getEditBuffer().getValue (20), 83);

    // The same record at the current version is taken as it is.
    chunk[6] = 27;
    ASSERT_TRUE (engine.readProgramChunk (chunk.data(), 145));
    EXPECT_EQ (engine.getEditBuffer().getValue (15), 50);
}

TEST (FactoryPrograms, BankHoldsTheMigratedTableAndTheTutorialCopyMatches)
{
    OrnEngine engine;

    for (int n = 0; n < OrnEngine::numFactoryPrograms; ++n)
    {
        ProgramRecord copy;
        ASSERT_TRUE (OrnEngine::getMigratedFactoryProgram (n, copy));
        EXPECT_EQ (std::memcmp (copy.bytes, engine.getProgramRecord (n).bytes, ProgramRecord::size), 0) << n;

        // A copy by value: the conversion works in place and must not reach the stored table.
        auto expected = *OrnEngine::getFactoryProgram (n);
        migrateProgramData (expected.bytes, ProgramRecord::size, ProgramRecord::size, 0);
        EXPECT_EQ (std::memcmp (copy.bytes, expected.bytes, ProgramRecord::size), 0) << n;
    }

    ProgramRecord unused;
    // The table has 31 programs, numbered 0 to 30, so these are the first numbers outside it on
    // either side.
    EXPECT_FALSE (OrnEngine::getMigratedFactoryProgram (31, unused));
    EXPECT_FALSE (OrnEngine::getMigratedFactoryProgram (-1, unused));

    // Bank places beyond the factory table must repeat program 0, in its converted form.
    for (int n = OrnEngine::numFactoryPrograms; n < OrnEngine::numPrograms; ++n)
        EXPECT_EQ (std::memcmp (engine.getProgramRecord (n).bytes, engine.getProgramRecord (0).bytes, ProgramRecord::size), 0) << n;

    // Only the bytes the migration owns differ from the stored table; the effects never do.
    const auto& stored = *OrnEngine::getFactoryProgram (0);
    const auto& loaded = engine.getProgramRecord (0);
    // For each source these are pitch, fine pitch, pitch envelope depth, cutoff and the ten
    // envelope bytes. The check runs one way: a listed byte may change or stay, but an unlisted
    // one must be equal.
    const int migratedBytes[] = { 0, 1, 4, 10, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                  31, 32, 35, 36, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50 };

    for (int i = 0; i < ProgramRecord::size; ++i)
    {
        const bool owned = std::find (std::begin (migratedBytes), std::end (migratedBytes), i) != std::end (migratedBytes);
        if (! owned)
        {
            EXPECT_EQ (stored.bytes[i], loaded.bytes[i]) << "byte " << i;
        }
    }
}
