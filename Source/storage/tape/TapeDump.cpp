/*
 * Converts between 135-byte programs and 85-byte tape records, and assembles 64 records into a
 * dump. One table, built on first use, gives each of the 75 parameter bytes its parameter and a
 * rule per direction, so export and import walk the same list. buildTapeDump fetches programs
 * through the lookup and passes each to programToTapeRecord; import handles one record at a time,
 * laying the tape fields over defaults. Some rules lose information, so a round trip need not
 * restore a program exactly.
 */
#include "TapeDump.h"

#include "ParameterId.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <juce_core/juce_core.h>

namespace
{
    using namespace ork::param;

    // The breath smoothing the front panel's own voicings were made with.
    constexpr int zelSmoothing = 3;
    // Import sets these to 0 before it reads the tape fields, whatever defaults the modules
    // report.
    constexpr int effectMixes[] = { exciterMix, doublingMix, delayMix, reverbMix };

    enum class Export
    {
        pitch,      // -12..24 semitones stored as 0..36
        copy,       // the signed value as its two's-complement byte
        clamp,      // clamped to lo..hi
        magnitude,  // breath VCA depth: the instrument knows no negative amount
        widerBend   // the larger of the two bend widths, clamped to lo..hi
    };

    enum class Import
    {
        pitch,
        asSigned,
        asUnsigned,
        bothBends,
        trigger     // a triggered envelope needs the glide mode that retriggers
    };

    // An entry's place in the table is its byte offset in the record. lo and hi bound the export
    // alone: copy ignores both and magnitude uses only hi, while import clamps to the limits the
    // modules report.
    struct Field
    {
        int parameter;
        Export exportRule;
        int lo, hi;
        Import importRule;
    };

    using FieldTable = std::array<Field, TapeBankDump::numFieldBytes>;

    FieldTable makeFieldTable()
    {
        FieldTable t {};
        int n = 0;

        // Each call takes the next byte, so the order of the calls below is the tape format:
        // moving one shifts the fields between its old and new place.
        auto add = [&] (int parameter, Export e, int lo, int hi, Import i)
        {
            t[(size_t) n++] = { parameter, e, lo, hi, i };
        };

        // Relies on consecutive parameter numbers. The lower bound is 0, so a negative depth such
        // as -20 goes to tape as 0.
        auto addRun = [&] (int firstParameter, int count, int hi, Import i)
        {
            for (int k = 0; k < count; ++k)
                add (firstParameter + k, Export::clamp, 0, hi, i);
        };

        // Source 1 oscillator
        add (osc1Freq, Export::pitch, 0, 36, Import::pitch);
        add (osc1Fine, Export::copy, 0, 0, Import::asSigned);
        add (osc1Wave, Export::clamp, 0, 3, Import::asUnsigned);
        add (osc1Width, Export::clamp, 0, 100, Import::asUnsigned);
        add (osc1EgDepth, Export::clamp, 0, 100, Import::asUnsigned);
        add (oscSync, Export::clamp, 0, 1, Import::asUnsigned);
        add (waveEnvFm, Export::clamp, 0, 100, Import::asUnsigned);
        add (extBalance, Export::copy, 0, 0, Import::asSigned);
        addRun (vcf1Freq, out1Level - vcf1Freq + 1, 100, Import::asUnsigned);
        addRun (vibPitch, 4, 100, Import::asSigned);         // vibrato depths
        // One byte serves both directions: widths of 2 down and 5 up go out as 5, and import then
        // gives 5 to both.
        add (bendDown, Export::widerBend, 0, 7, Import::bothBends);
        addRun (breath1Pitch, 4, 100, Import::asSigned);     // breath VCO .. RESO
        add (breath1Vca, Export::magnitude, 0, 100, Import::asSigned);
        add (egTrigger, Export::clamp, 0, 1, Import::trigger);
        add (filterType, Export::clamp, 0, 3, Import::asUnsigned);

        // Source 2 oscillator
        add (osc2Freq, Export::pitch, 0, 36, Import::pitch);
        add (osc2Fine, Export::copy, 0, 0, Import::asSigned);
        add (osc2Wave, Export::clamp, 0, 3, Import::asUnsigned);
        addRun (osc2Width, out2Level - osc2Width + 1, 100, Import::asUnsigned);
        add (chordPlay, Export::clamp, 0, 1, Import::asUnsigned);
        addRun (chordC, chordB - chordC + 1, 15, Import::asUnsigned);
        addRun (breath2Pitch, 4, 100, Import::asSigned);     // breath VCO .. RESO
        add (breath2Vca, Export::magnitude, 0, 100, Import::asSigned);

        jassert (n == TapeBankDump::numFieldBytes);
        return t;
    }

    const FieldTable& fieldTable()
    {
        static const FieldTable table = makeFieldTable();
        return table;
    }

    int signedValue (const uint8_t* program, int parameter) noexcept
    {
        // Program bytes hold two's-complement values: 0xF4 reads as -12, which the pitch rule
        // exports as 0.
        return (int) (int8_t) program[parameter];
    }

    uint8_t exportField (const Field& f, const uint8_t* program) noexcept
    {
        const int v = signedValue (program, f.parameter);

        switch (f.exportRule)
        {
            case Export::pitch:     return (uint8_t) std::clamp (v + 12, f.lo, f.hi);
            case Export::copy:      return (uint8_t) (int8_t) v;
            case Export::clamp:     return (uint8_t) std::clamp (v, f.lo, f.hi);
            // The negation is done in int, so even -128 becomes 128 without overflow and is then
            // cut to hi.
            case Export::magnitude: return (uint8_t) std::min (v < 0 ? -v : v, f.hi);
            case Export::widerBend:
                return (uint8_t) std::clamp (std::max (v, signedValue (program, bendUp)), f.lo, f.hi);
        }

        return 0;
    }

    void store (const TapeParameterLimits& limits, uint8_t* out, int parameter, int value)
    {
        // Clamping comes before the narrowing cast, so a tape byte of 200 read as unsigned for a
        // 0..100 parameter is stored as 100, not as a negative number.
        const int v = std::clamp (value, limits.getParameterMin (parameter), limits.getParameterMax (parameter));
        out[parameter] = (uint8_t) (int8_t) v;
    }

    void importField (const Field& f, const TapeParameterLimits& limits, uint8_t byte, uint8_t* out)
    {
        const int asUnsigned = byte;
        const int asSigned = (int8_t) byte;

        switch (f.importRule)
        {
            // The difference wraps to eight bits before the clamp. 36 gives 24, but 0x80 (-128)
            // gives -140, which wraps to 116 and so lands on the upper limit of a -12..24 range.
            case Import::pitch:      store (limits, out, f.parameter, (int8_t) (uint8_t) (asSigned - 12)); break;
            case Import::asSigned:   store (limits, out, f.parameter, asSigned); break;
            case Import::asUnsigned: store (limits, out, f.parameter, asUnsigned); break;

            case Import::bothBends:
                store (limits, out, bendDown, asUnsigned);
                store (limits, out, bendUp, asUnsigned);
                break;

            case Import::trigger:
                store (limits, out, f.parameter, asUnsigned);
                // Tests the value after clamping. With the trigger off, glideMode keeps what it
                // already had.
                if (out[f.parameter] != 0)
                    store (limits, out, glideMode, 0);
                break;
        }
    }

    uint8_t tapeNameCharacter (uint8_t c) noexcept
    {
        if (c >= 'a' && c <= 'z')
            return (uint8_t) (c - 'a' + 'A');

        return (c >= 32 && c <= 95) ? c : (uint8_t) ' ';
    }
}

void programToTapeRecord (const uint8_t* program, uint8_t* record)
{
    const auto& table = fieldTable();

    for (size_t b = 0; b < table.size(); ++b)
        record[b] = exportField (table[b], program);
}

void tapeRecordToProgram (const TapeParameterLimits& limits, const uint8_t* record,
                          const uint8_t* name, uint8_t* out)
{
    // Defaults go in first, then the fixed effect and smoothing values, then the tape fields; a
    // later step overwrites an earlier one, so the tape has the last word.
    for (int p = 0; p < TapeProgramLayout::numParameters; ++p)
        store (limits, out, p, limits.getParameterDefault (p));

    for (int mix : effectMixes)
        store (limits, out, mix, 0);

    store (limits, out, breathSmoothMode, zelSmoothing);

    const auto& table = fieldTable();

    for (size_t b = 0; b < table.size(); ++b)
        importField (table[b], limits, record[b], out);

    // Import accepts all printable ASCII, lower case included, although export folds names to
    // upper case. Any other byte, zero included, becomes a space, so a name never ends early.
    for (int k = 0; k < TapeBankDump::nameLength; ++k)
        out[TapeProgramLayout::nameOffset + k] = (name[k] >= 32 && name[k] <= 126) ? name[k] : (uint8_t) ' ';

    out[TapeProgramLayout::nameOffset + TapeBankDump::nameLength] = 0;
}

bool buildTapeDump (const TapeProgramLookup& lookup, uint8_t* dump, int base)
{
    // Clearing first provides both the zero padding after the records and the all-zero dump
    // promised on failure.
    std::memset (dump, 0, (size_t) TapeBankDump::size);

    if (! lookup || (base != 0 && base != 64))
        return false;

    for (int i = 0; i < TapeBankDump::numPrograms; ++i)
    {
        // The program is fully copied before the next lookup, so the lookup may return the same
        // buffer each time.
        const uint8_t* program = lookup (base + i);

        if (program == nullptr)
        {
            // Records already written for earlier programs are wiped too.
            std::memset (dump, 0, (size_t) TapeBankDump::size);
            return false;
        }

        programToTapeRecord (program, dump + TapeBankDump::recordOffset (i));

        uint8_t* name = dump + TapeBankDump::nameOffset (i);
        const uint8_t* source = program + TapeProgramLayout::nameOffset;
        bool ended = false;

        for (int k = 0; k < TapeBankDump::nameLength; ++k)
        {
            // Once a zero is seen the rest of the name is spaces, so stale characters behind the
            // terminator don't reach the tape.
            ended = ended || source[k] == 0;
            name[k] = ended ? (uint8_t) ' ' : tapeNameCharacter (source[k]);
        }
    }

    dump[0] = TapeBankDump::magic;
    return true;
}
