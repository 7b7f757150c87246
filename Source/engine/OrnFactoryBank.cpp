/*
 * Builds the factory programs at compile time: makeFactoryTable joins one shared voicing, one
 * shared effect set and a name into each record. getFactoryProgram returns a pointer into that
 * constant table, and initFactoryBank fills the bank from it.
 */
#include "OrnEngine.h"

namespace
{
    constexpr int numVoiceBytes = 109;
    // The effect bytes fill the rest of the parameter area; places past the 15 values listed below
    // would be zero.
    constexpr int numEffectBytes = ProgramRecord::numParameters - numVoiceBytes;

    // The first voicing, in the layout programs had before the envelope and depth rework.
    constexpr int8_t firstVoicing[numVoiceBytes] =
    {
        0, 2, 0, 20, 8, 0, 0, 100, 0, 0,
        0, 0, 0, 38, 0, 0, 53, 0, 0, 0,
        0, 0, 100, 10, 100, 100, 0, 0, 72, 0,
        100, 0, -2, 0, 20, 0, 0, 0, 0, 38,
        0, 0, 0, 0, 0, 0, 0, 0, 100, 10,
        100, 100, 0, 0, 72, 0, 100, 10, 0, 0,
        0, 2, 1, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 2, 1, 100,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0
    };

    // EX:FREQ .. EQ:GAIN, the same for every factory program.
    constexpr int8_t factoryEffects[numEffectBytes] = { 90, 0, 40, 0, 70, 0, 30, 0, 70, 30, 100, 15, 0, 0, 0 };

    // The order is the program number. One name too few would leave a null pointer, which stops
    // the compile-time build of the table.
    constexpr const char* factoryNames[OrnEngine::numFactoryPrograms] =
    {
        "PLOX", "VRIM", "SKAV", "T.Q.", "T.Q-6", "SAX", "HARMONICA", "DIRTHORN", "VIOLNCELLO",
        "V.CELLO UN", "V.CELLO OC", "VIOLN 6", "SYNTH 1", "SYNTH 2", "SYNTH 3", "SYNTH 4",
        "CLARINET", "W.CLARINET", "FLUTE", "W.FLUTE 1", "TRUMPET", "BSC BRASS", "BASSOON",
        "OCHARINA", "WOW", "NATURAL", "PACA-PACA", "VUMA-MAIN", "KWOMAIN", "T.Q-R.T.N", "PAN FLUTE"
    };

    struct FactoryTable
    {
        ProgramRecord records[OrnEngine::numFactoryPrograms];
    };

    // Programs 1 to 30 play the first voicing under their own names until their voicings exist.
    constexpr FactoryTable makeFactoryTable()
    {
        FactoryTable table {};

        for (int n = 0; n < OrnEngine::numFactoryPrograms; ++n)
        {
            auto& bytes = table.records[n].bytes;

            // Negative values keep their bit pattern: -2 is stored as 254.
            for (int i = 0; i < numVoiceBytes; ++i)
                bytes[i] = (uint8_t) firstVoicing[i];

            for (int i = 0; i < numEffectBytes; ++i)
                bytes[numVoiceBytes + i] = (uint8_t) factoryEffects[i];

            const char* name = factoryNames[n];
            int k = 0;
            for (; name[k] != 0 && k < ProgramRecord::maxNameLength; ++k)
                bytes[ProgramRecord::nameOffset + k] = (uint8_t) name[k];
            // Clears the rest of the name field: PLOX ends at k = 4 and zeros follow from there.
            for (; k < ProgramRecord::nameSize; ++k)
                bytes[ProgramRecord::nameOffset + k] = 0;
        }

        return table;
    }

    constexpr FactoryTable factoryTable = makeFactoryTable();
}

const ProgramRecord* OrnEngine::getFactoryProgram (int i) noexcept
{
    if (i < 0 || i >= numFactoryPrograms)
        return nullptr;

    // The table has static storage, so the pointer stays valid for the whole run.
    return &factoryTable.records[i];
}

void OrnEngine::initFactoryBank()
{
    // Slots beyond the factory programs get program 0, name included.
    for (int n = 0; n < numPrograms; ++n)
        bank[n] = factoryTable.records[n < numFactoryPrograms ? n : 0];
}
