/*
 * Checks the built-in programs in two forms: the stored records that getFactoryProgram points to,
 * and the converted copies that getMigratedFactoryProgram writes into a caller's record. Names,
 * effects and the first voicing are compared byte for byte with tables here, while parameter
 * ranges and the character of the instruments are judged on the converted copies. Both forms must
 * stay distinct from program to program. The tests share only constant tables, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include "OrnEngine.h"
#include "OrnProgramMigration.h"

#include <cstring>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace
{
    // Voice parameters fill bytes 0 to 108 of a record, and the effect bytes start right behind
    // them at 109.
    constexpr int numVoiceBytes = 109;

    // Indexed by program number. A list shorter than the table would compile and leave null
    // pointers at its end, which the strlen below cannot take, so a new program needs its name
    // here too.
    const char* const expectedNames[OrnEngine::numFactoryPrograms] =
    {
        "PLOX", "VRIM", "SKAV", "T.Q.", "T.Q-6", "SAX", "HARMONICA", "DIRTHORN", "VIOLNCELLO",
        "V.CELLO UN", "V.CELLO OC", "VIOLN 6", "SYNTH 1", "SYNTH 2", "SYNTH 3", "SYNTH 4",
        "CLARINET", "W.CLARINET", "FLUTE", "W.FLUTE 1", "TRUMPET", "BSC BRASS", "BASSOON",
        "OCHARINA", "WOW", "NATURAL", "PACA-PACA", "VUMA-MAIN", "KWOMAIN", "T.Q-R.T.N", "PAN FLUTE"
    };

    /** The voice's range of each parameter. */
    std::pair<int, int> voiceRange (int i)
    {
        // Only parameters whose range is not 0 to 100 need a case; the rest fall through to the
        // last return.
        switch (i)
        {
            case 0: case 31: return { -12, 24 };
            case 1: case 32: case 7: case 26: case 27: case 28: case 29: case 30:
            case 52: case 53: case 54: case 55: case 56: case 57: case 58: case 59: case 60: return { -100, 100 };
            case 2: case 33: case 63: case 83: return { 0, 3 };
            case 5: case 62: case 64: return { 0, 1 };
            case 8: case 78: return { 0, 2 };
            case 9: return { -96, 12 };
            case 61: case 77: return { 0, 24 };
            case 81: case 87: return { -24, 24 };
            default: break;
        }

        // Twelve neighbouring places share one range, so a comparison replaces twelve case labels.
        if (i >= 65 && i <= 76)
            return { 0, 15 };

        return { 0, 100 };
    }
}

TEST (FactoryPrograms, FirstRecordIsTheGivenVoicing)
{
    // Only 80 values are listed. The language sets the other 29 to zero, and the loop below asks
    // for 0 there.
    const int8_t first[numVoiceBytes] =
    {
        0, 2, 0, 20, 8, 0, 0, 100, 0, 0,       0, 0, 0, 38, 0, 0, 53, 0, 0, 0,
        0, 0, 100, 10, 100, 100, 0, 0, 72, 0,  100, 0, -2, 0, 20, 0, 0, 0, 0, 38,
        0, 0, 0, 0, 0, 0, 0, 0, 100, 10,       100, 100, 0, 0, 72, 0, 100, 10, 0, 0,
        0, 2, 1, 0, 0, 0, 0, 0, 0, 0,          0, 0, 0, 0, 0, 0, 0, 2, 1, 100,
    };

    const auto& r = *OrnEngine::getFactoryProgram (0);
    for (int i = 0; i < numVoiceBytes; ++i)
        EXPECT_EQ (r.getValue (i), i < 80 ? first[i] : 0) << "byte " << i;
}

TEST (FactoryPrograms, NamesEffectsAndRangesAreThoseOfTheBank)
{
    // One list serves the whole bank: the programs differ in voicing but must carry the same
    // effects.
    const int effects[] = { 90, 0, 40, 0, 70, 0, 30, 0, 70, 30, 100, 15, 0, 0, 0 };

    for (int n = 0; n < OrnEngine::numFactoryPrograms; ++n)
    {
        const auto& r = *OrnEngine::getFactoryProgram (n);
        EXPECT_STREQ ((const char*) r.name(), expectedNames[n]);

        // Starts at the terminator, so the rest of the name field must be zero too, with no
        // leftovers from a longer name.
        for (int k = (int) std::strlen (expectedNames[n]); k < ProgramRecord::nameSize; ++k)
            EXPECT_EQ (r.name()[k], 0) << n;

        for (int i = 0; i < 15; ++i)
            EXPECT_EQ (r.getValue (numVoiceBytes + i), effects[i]) << n << " effect byte " << i;

        // Every stored byte is one the voice keeps as it is, so nothing is silently clamped.
        ProgramRecord migrated;
        // Stops the test on failure, since the range checks would otherwise read a record that was
        // never filled in.
        ASSERT_TRUE (OrnEngine::getMigratedFactoryProgram (n, migrated));
        for (int i = 0; i < numVoiceBytes; ++i)
        {
            const auto range = voiceRange (i);
            EXPECT_GE (migrated.getValue (i), range.first) << n << " parameter " << i;
            EXPECT_LE (migrated.getValue (i), range.second) << n << " parameter " << i;
        }

        // Both sources are heard and follow the breath.
        EXPECT_GT (migrated.getValue (25), 1) << n;
        EXPECT_GT (migrated.getValue (30), 0) << n;
    }
}

TEST (FactoryPrograms, EveryVoicingIsItsOwn)
{
    // A set drops duplicates, so its size equals the program count only if no two entries match.
    // The converted bytes need their own set because conversion can merge values: old attacks of 0
    // and 10 both become 0.
    std::set<std::vector<uint8_t>> stored, migrated;

    for (int n = 0; n < OrnEngine::numFactoryPrograms; ++n)
    {
        const auto& r = *OrnEngine::getFactoryProgram (n);
        // Only voice bytes go in. The name differs per program and would hide two identical
        // voicings.
        stored.insert (std::vector<uint8_t> (r.bytes, r.bytes + numVoiceBytes));

        ProgramRecord m;
        OrnEngine::getMigratedFactoryProgram (n, m);
        migrated.insert (std::vector<uint8_t> (m.bytes, m.bytes + numVoiceBytes));
    }

    EXPECT_EQ (stored.size(), (size_t) OrnEngine::numFactoryPrograms);
    EXPECT_EQ (migrated.size(), (size_t) OrnEngine::numFactoryPrograms);
}

TEST (FactoryPrograms, InstrumentsDifferWhereTheirNamesSayTheyShould)
{
    const auto program = [] (int n)
    {
        ProgramRecord r;
        OrnEngine::getMigratedFactoryProgram (n, r);
        return r;
    };

    // The numbers are positions in expectedNames, for example 18 for FLUTE and 8 for VIOLNCELLO;
    // reordering the bank means changing them.
    const auto flute = program (18), trumpet = program (20), bassoon = program (22), cello = program (8),
               clarinet = program (16), sax = program (5);

    // Flutes are triangles with breath noise; brass is saw with the most breath on the filter.
    EXPECT_EQ (flute.getValue (2), 1);
    EXPECT_EQ (flute.getValue (8), 1);
    EXPECT_EQ (trumpet.getValue (2), 0);
    // Compared with each other instead of with fixed numbers, so either voicing can be retuned as
    // long as the order holds.
    EXPECT_GT (trumpet.getValue (28), flute.getValue (28));

    // Clarinet: hollow square waves.
    EXPECT_EQ (clarinet.getValue (2), 2);
    EXPECT_EQ (clarinet.getValue (3), 0);

    // Low instruments play an octave down; the cello bows in slowly.
    EXPECT_EQ (bassoon.getValue (81), -12);
    EXPECT_EQ (cello.getValue (81), -12);
    EXPECT_GT (cello.getValue (20), sax.getValue (20));
}
