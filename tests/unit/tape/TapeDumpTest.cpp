/*
 * Checks how programs are laid out on tape, first one record at a time and then as a whole
 * half-bank dump. A Program goes through exportRecord into a field record and comes back through
 * importRecord. The fieldRuns table is the tests' own copy of the byte-to-parameter map, so a
 * change of layout has to be made there too. The parameterised cases pin limits and signs, the
 * name tests cover the separate name field, and the last two tests build dumps that succeed and
 * dumps that are refused.
 */
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "TapeTestSupport.h"

using namespace tapetest;

namespace
{
    /** Which program parameter each tape byte carries: runs of {first byte, first parameter,
        count}. Byte 28 carries both bend widths (61 and 77). */
    struct FieldRun { int byte, parameter, count; };

    // The runs join without gaps from byte 0 to byte 74, but parameters do not rise with them: {
    // 70, 52, 5 } puts parameters 52 to 56 behind 64 to 76. Parameter 77 has no run because it
    // shares byte 28, so the tests treat it separately.
    const FieldRun fieldRuns[] = {
        { 0, 0, 8 },    { 8, 10, 16 },  { 24, 57, 4 },  { 28, 61, 1 },  { 29, 26, 5 },
        { 34, 62, 2 },  { 36, 31, 21 }, { 57, 64, 13 }, { 70, 52, 5 },
    };

    // Adds the distance into the run to the run's first parameter: byte 10 lies in { 8, 10, 16 }
    // and gives 10 + 10 - 8 = 12. A byte outside the runs gives -1, which the round trip test uses
    // as a parameter index unchecked, so the runs must cover all field bytes.
    int parameterOfByte (int byte)
    {
        for (auto& r : fieldRuns)
            if (byte >= r.byte && byte < r.byte + r.count)
                return r.parameter + byte - r.byte;

        return -1;
    }

    // Zero here is the parameter value, not the tape byte: parameter 0 at value 0 exports as 12,
    // because its range starts at -12.
    Program zeroProgram()
    {
        Program p {};
        setName (p, "INIT");
        return p;
    }

    std::array<uint8_t, TapeBankDump::numFieldBytes> exportRecord (const Program& p)
    {
        std::array<uint8_t, TapeBankDump::numFieldBytes> r {};
        programToTapeRecord (p.data(), r.data());
        return r;
    }

    // The 0xEE fill makes a byte that the import leaves unwritten stand out instead of passing for
    // a zero. The name must supply ten characters, since the tape field has no terminator.
    Program importRecord (const std::array<uint8_t, TapeBankDump::numFieldBytes>& record,
                          const char* name = "ABCDEFGHIJ")
    {
        Program out {};
        out.fill (0xEE);
        tapeRecordToProgram (Limits(), record.data(), reinterpret_cast<const uint8_t*> (name), out.data());
        return out;
    }

    bool isBend (int parameter) { return parameter == 61 || parameter == 77; }
}

TEST (TapeMapping, EveryFieldByteCarriesExactlyTheParameterOfTheLayout)
{
    // Export direction: moving one parameter moves exactly its byte; parameters without a
    // field move nothing.
    const auto baseline = exportRecord (zeroProgram());

    for (int parameter = 0; parameter < TapeProgramLayout::numParameters; ++parameter)
    {
        Program p = zeroProgram();
        // A value of 1 fits even a switch such as parameter 5, so limiting cannot hide the change.
        setValue (p, parameter, 1);
        const auto r = exportRecord (p);

        std::vector<int> moved;
        for (int b = 0; b < TapeBankDump::numFieldBytes; ++b)
            if (r[(size_t) b] != baseline[(size_t) b])
                moved.push_back (b);

        std::vector<int> expected;
        // Either bend width alone moves byte 28: with one at 1 and the other at 0, the wider is 1.
        // A parameter without a field, such as 78, leaves the expected list empty.
        for (int b = 0; b < TapeBankDump::numFieldBytes; ++b)
            if (parameterOfByte (b) == parameter || (b == 28 && isBend (parameter)))
                expected.push_back (b);

        EXPECT_EQ (moved, expected) << "parameter " << parameter;
    }
}

TEST (TapeMapping, EveryFieldByteFillsExactlyTheParameterOfTheLayout)
{
    // Import direction: a byte lands in its parameter and nowhere else.
    const std::array<uint8_t, TapeBankDump::numFieldBytes> zeros {};
    // The baseline has to be an imported record, because zero bytes do not give zero parameters:
    // byte 0 becomes -12 in parameter 0, and byte 34 sets parameter 78 to 1.
    const Program baseline = importRecord (zeros);

    for (int b = 0; b < TapeBankDump::numFieldBytes; ++b)
    {
        auto record = zeros;
        record[(size_t) b] = 1;
        const Program p = importRecord (record);

        std::vector<int> moved;
        for (int i = 0; i < TapeProgramLayout::numParameters; ++i)
            if (p[(size_t) i] != baseline[(size_t) i])
                moved.push_back (i);

        std::vector<int> expected { parameterOfByte (b) };
        // The pair is listed in ascending order because moved is collected that way and the
        // vectors are compared element by element.
        if (b == 28)
            expected = { 61, 77 };
        if (b == 34)
            expected = { 62, 78 };     // a triggered envelope forces glide mode 0

        EXPECT_EQ (moved, expected) << "byte " << b;
    }
}

// The values are set on top of zeroProgram, so parameters not listed stay 0. The expected byte is
// unsigned, so a negative value appears in two's complement: -7 is 0xF9.
struct ExportCase
{
    const char* what;
    std::vector<std::pair<int, int>> values;   // parameter, value
    int byte;
    int expected;
};

class TapeExport : public ::testing::TestWithParam<ExportCase> {};

TEST_P (TapeExport, FormsTheByte)
{
    const auto& c = GetParam();
    Program p = zeroProgram();

    for (auto [parameter, v] : c.values)
        setValue (p, parameter, v);

    EXPECT_EQ ((int) exportRecord (p)[(size_t) c.byte], c.expected) << c.what;
}

// Export limits a value to its field's range before storing it. FREQ is limited to -12..24 and
// then shifted by 12, so 7 gives 19 and 30 gives 36. Negative vibrato and breath VCO depths become
// 0, but breath VCA keeps the magnitude: -60 gives 60, and -128 gives 128, limited to 100. Bend
// stores the wider width up to 7: 12 and 2 give 7, 3 and 5 give 5.
INSTANTIATE_TEST_SUITE_P (Fields, TapeExport, ::testing::Values (
    ExportCase { "OSC-1 FREQ lowest",        { { 0, -12 } },          0, 0 },
    ExportCase { "OSC-1 FREQ highest",       { { 0, 24 } },           0, 36 },
    ExportCase { "OSC-1 FREQ above range",   { { 0, 30 } },           0, 36 },
    ExportCase { "OSC-1 FREQ below range",   { { 0, -40 } },          0, 0 },
    ExportCase { "OSC-2 FREQ",               { { 31, 7 } },           36, 19 },
    ExportCase { "OSC-1 FINE negative",      { { 1, -7 } },           1, 0xF9 },
    ExportCase { "OSC-2 FINE",               { { 32, 20 } },          37, 20 },
    ExportCase { "EXT BALANCE negative",     { { 7, -30 } },          7, 0xE2 },
    ExportCase { "OSC-1 WAVE too large",     { { 2, 5 } },            2, 3 },
    ExportCase { "OSC-2 WAVE negative",      { { 33, -1 } },          38, 0 },
    ExportCase { "SYNCHRONIZE",              { { 5, 9 } },            5, 1 },
    ExportCase { "S1 VCF FREQ",              { { 10, 77 } },          8, 77 },
    ExportCase { "S1 OUT LEVEL above 100",   { { 25, 101 } },         23, 100 },
    ExportCase { "S2 VCF FREQ",              { { 36, 64 } },          41, 64 },
    ExportCase { "S2 OUT LEVEL",             { { 51, 33 } },          56, 33 },
    ExportCase { "VIB VCO negative",         { { 57, -40 } },         24, 0 },
    ExportCase { "VIB VCA",                  { { 60, 127 } },         27, 100 },
    ExportCase { "S1 BREATH VCO negative",   { { 26, -60 } },         29, 0 },
    ExportCase { "S1 BREATH VCA negative",   { { 30, -60 } },         33, 60 },
    ExportCase { "S1 BREATH VCA -128",       { { 30, -128 } },        33, 100 },
    ExportCase { "S2 BREATH VCA",            { { 56, 70 } },          74, 70 },
    ExportCase { "S2 BREATH RESO",           { { 55, 45 } },          73, 45 },
    ExportCase { "bend: wider down",         { { 61, 12 }, { 77, 2 } }, 28, 7 },
    ExportCase { "bend: wider up",           { { 61, 3 }, { 77, 5 } },  28, 5 },
    ExportCase { "bend: negative widths",    { { 61, -3 }, { 77, -1 } }, 28, 0 },
    ExportCase { "EG TRIGGER",               { { 62, 5 } },           34, 1 },
    ExportCase { "FILTER",                   { { 63, 2 } },           35, 2 },
    ExportCase { "CHORD PLAY",               { { 64, 1 } },           57, 1 },
    ExportCase { "CHORD C above 15",         { { 65, 20 } },          58, 15 },
    ExportCase { "CHORD B",                  { { 76, 9 } },           69, 9 }),
    NameCaseByWhat());

// The other record bytes stay 0. A byte that feeds two parameters, such as 28 or 34, needs a case
// for each of them.
struct ImportCase
{
    const char* what;
    int byte;
    int byteValue;
    int parameter;
    int expected;
};

class TapeImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P (TapeImport, ReadsTheByte)
{
    const auto& c = GetParam();
    std::array<uint8_t, TapeBankDump::numFieldBytes> record {};
    record[(size_t) c.byte] = (uint8_t) c.byteValue;

    EXPECT_EQ (value (importRecord (record), c.parameter), c.expected) << c.what;
}

// Whether a byte is read as signed depends on the field: 0xFF is 255, limited to 100, for VCF
// FREQ, but -1 for VIB VCA. The FREQ shift wraps in eight bits before limiting: -16 - 12 = -28
// gives -12, while -128 - 12 = -140 wraps to 116 and gives 24. Bend accepts up to 12 here,
// although export stops at 7.
INSTANTIATE_TEST_SUITE_P (Fields, TapeImport, ::testing::Values (
    ImportCase { "OSC-1 FREQ 36",            0, 36, 0, 24 },
    ImportCase { "OSC-1 FREQ 50 clamps",     0, 50, 0, 24 },
    ImportCase { "OSC-1 FREQ 0",             0, 0, 0, -12 },
    ImportCase { "OSC-1 FREQ -16 clamps",    0, 0xF0, 0, -12 },
    ImportCase { "OSC-1 FREQ -128 wraps",    0, 0x80, 0, 24 },
    ImportCase { "OSC-2 FREQ",               36, 19, 31, 7 },
    ImportCase { "OSC-1 FINE signed",        1, 0xF9, 1, -7 },
    ImportCase { "EXT BALANCE signed",       7, 0xE2, 7, -30 },
    ImportCase { "OSC-1 WAVE unsigned",      2, 0xFF, 2, 3 },
    ImportCase { "S1 VCF FREQ unsigned",     8, 0xFF, 10, 100 },
    ImportCase { "VIB VCO signed",           24, 0xD8, 57, -40 },
    ImportCase { "VIB VCA signed",           27, 0xFF, 60, -1 },
    ImportCase { "S1 BREATH VCA",            33, 60, 30, 60 },
    ImportCase { "S1 BREATH VCA signed",     33, 0xC4, 30, -60 },
    ImportCase { "S2 BREATH VCO signed",     70, 0x9C, 52, -100 },
    ImportCase { "bend 7, down width",       28, 7, 61, 7 },
    ImportCase { "bend 7, up width",         28, 7, 77, 7 },
    ImportCase { "bend 200 clamps",          28, 200, 77, 12 },
    ImportCase { "EG TRIGGER 1",             34, 1, 62, 1 },
    ImportCase { "EG TRIGGER 1: glide mode", 34, 1, 78, 0 },
    ImportCase { "EG TRIGGER 9: glide mode", 34, 9, 78, 0 },
    ImportCase { "EG TRIGGER 0: glide mode", 34, 0, 78, 1 },
    ImportCase { "CHORD C 16 clamps",        58, 16, 65, 15 },
    ImportCase { "CHORD B",                  69, 9, 76, 9 }),
    NameCaseByWhat());

TEST (TapeMapping, ImportedProgramsStartFromDefaultsWithEffectsDryAndZelSmoothing)
{
    std::array<uint8_t, TapeBankDump::numFieldBytes> record {};
    // With a nonzero fill, a tape byte that strays into a parameter it does not belong to shows up
    // as a departure from the default, unless that default is 5 itself.
    record.fill (5);
    const Program p = importRecord (record);
    const Limits limits;

    for (int i = 0; i < TapeProgramLayout::numParameters; ++i)
    {
        // Parameters 77 and 78 are written from bytes 28 and 34 but have no run of their own, so
        // they are named here. Carried parameters are not checked in this test, since the mapping
        // tests cover them.
        const bool carried = i == 61 || i == 77 || i == 78
                             || std::any_of (std::begin (fieldRuns), std::end (fieldRuns), [i] (const FieldRun& r)
                                             { return i >= r.parameter && i < r.parameter + r.count; });

        // These four, and parameter 83 below, have fixed values after an import whatever their
        // defaults are, so they are handled before the comparison with the defaults.
        if (i == 110 || i == 112 || i == 116 || i == 120)
        {
            EXPECT_EQ (value (p, i), 0) << "effect mix " << i;
        }
        else if (i == 83)
        {
            EXPECT_EQ (value (p, i), 3) << "breath smoothing";
        }
        else if (! carried)
        {
            EXPECT_EQ (value (p, i), limits.getParameterDefault (i)) << "parameter " << i;
        }
    }
}

TEST (TapeMapping, ProgramsInsideTheTapeRangesSurviveTheRoundTrip)
{
    const auto bank = makeBank (7);
    const Limits limits;

    for (const auto& original : bank)
    {
        const auto record = exportRecord (original);
        const Program back = importRecord (record);

        for (int b = 0; b < TapeBankDump::numFieldBytes; ++b)
        {
            const int parameter = parameterOfByte (b);
            // Export drops the sign of the two breath VCA depths, so -60 comes back as 60.
            const int expected = (parameter == 30 || parameter == 56) ? std::abs (value (original, parameter))
                                                                        : value (original, parameter);
            EXPECT_EQ (value (back, parameter), expected) << "parameter " << parameter;
        }

        // Both widths come back from the single byte 28, so this holds only while the bank's
        // programs have equal widths of at most 7.
        EXPECT_EQ (value (back, 77), value (original, 77));
    }
}

// The name bytes are copied over a zeroed field, so a shorter list is ended by a NUL. The tape
// text is padded with spaces to ten characters.
struct NameCase
{
    const char* what;
    std::vector<uint8_t> name;     // up to 11 bytes of the program's name field
    std::string tape;              // the 10 tape characters
};

class TapeNameExport : public ::testing::TestWithParam<NameCase> {};

TEST_P (TapeNameExport, WritesTheTapeName)
{
    const auto& c = GetParam();
    std::vector<Program> bank (128, zeroProgram());
    // Clears the "INIT" left by zeroProgram, which would otherwise show behind a short test name.
    // With base 0, program 3 is also record 3 of the dump.
    std::fill (bank[3].begin() + TapeProgramLayout::nameOffset, bank[3].end(), 0);
    std::copy (c.name.begin(), c.name.end(), bank[3].begin() + TapeProgramLayout::nameOffset);

    EXPECT_EQ (tapeName (makeDump (bank, 0).data(), 3), c.tape) << c.what;
}

// Lower case letters are raised. Control characters and the other codes from 96 up turn into
// spaces: '_' is 95 and stays, '`' is 96 and does not. The first NUL ends the name, so 'Y' and 'Z'
// behind it are dropped.
INSTANTIATE_TEST_SUITE_P (Names, TapeNameExport, ::testing::Values (
    NameCase { "lower case and a tilde", { 'B', 'r', 'a', 's', 's', '~', '1' }, "BRASS 1   " },
    NameCase { "control character",      { 'A', 1, 'B' },                        "A B       " },
    NameCase { "ten characters",         { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0 }, "ABCDEFGHIJ" },
    NameCase { "bytes after the NUL",    { 'X', 0, 'Y', 'Z' },                   "X         " },
    NameCase { "96 and above",           { '_', '`', '{', 0xA5, 0x7F, '?' },     "_    ?    " },
    NameCase { "empty",                  { 0 },                                  "          " }),
    NameCaseByWhat());

TEST (TapeMapping, ImportedNamesKeepPrintableCharactersAndEndWithNul)
{
    const std::array<uint8_t, TapeBankDump::numFieldBytes> record {};
    const uint8_t name[10] = { 'b', 'r', 'a', 's', 's', '~', 0x00, 0x80, 0xFF, 0x1F };
    Program out {};
    out.fill (0xEE);
    tapeRecordToProgram (Limits(), record.data(), name, out.data());

    // The explicit length compares all ten characters even if a NUL were among them. Import keeps
    // lower case and the tilde, which export changes, and turns a NUL inside the name into a space
    // instead of ending it there.
    const std::string got (reinterpret_cast<const char*> (out.data() + TapeProgramLayout::nameOffset), 10);
    EXPECT_EQ (got, "brass~    ");
    EXPECT_EQ (out[TapeProgramLayout::nameOffset + 10], 0);
}

TEST (TapeDump, HoldsTheHalfBankItWasAskedForBehindTheMagic)
{
    auto bank = makeBank (3);
    // Program 70 is in the upper half, so with base 64 it becomes record 70 - 64 = 6. Its
    // parameter 10 is carried by field byte 8, which is the offset checked below.
    setName (bank[70], "Edited!");
    setValue (bank[70], 10, 42);

    std::vector<int> asked;
    Dump dump ((size_t) TapeBankDump::size, 0xEE);
    // The lookup is asked for absolute program numbers, 64 to 127, and returns pointers into bank,
    // so bank must not be resized during the call.
    ASSERT_TRUE (buildTapeDump ([&] (int n) { asked.push_back (n); return bank[(size_t) n].data(); },
                                dump.data(), 64));

    EXPECT_EQ (dump[0], TapeBankDump::magic);
    EXPECT_EQ (tapeName (dump.data(), 6), "EDITED!   ");
    EXPECT_EQ (dump[(size_t) TapeBankDump::recordOffset (6) + 8], 42);
    EXPECT_EQ (tapeName (dump.data(), 63), "SYNTH 127 ");

    for (int i = 0; i < 64; ++i)
    {
        std::array<uint8_t, TapeBankDump::numFieldBytes> expected {};
        programToTapeRecord (bank[(size_t) (64 + i)].data(), expected.data());
        EXPECT_TRUE (std::equal (expected.begin(), expected.end(), dump.begin() + TapeBankDump::recordOffset (i)));
    }

    // The dump was filled with 0xEE beforehand, so zeros here show that the padding is really
    // written.
    EXPECT_TRUE (std::all_of (dump.begin() + TapeBankDump::paddingOffset, dump.end(), [] (uint8_t b) { return b == 0; }));
    EXPECT_EQ (asked.front(), 64);
    EXPECT_EQ (asked.back(), 127);
}

TEST (TapeDump, RefusesOtherBasesAndMissingProgramsWithAZeroDump)
{
    const auto bank = makeBank();
    const TapeProgramLookup lookup = [&bank] (int n) { return bank[(size_t) n].data(); };
    const auto allZero = [] (const Dump& d) { return std::all_of (d.begin(), d.end(), [] (uint8_t b) { return b == 0; }); };

    // The base has to be refused before a program is fetched: -64 would reach the lookup as a huge
    // index. Multiples of 32 are not enough, as 32 itself is refused.
    for (int base : { -64, -1, 1, 32, 63, 65, 128 })
    {
        Dump dump ((size_t) TapeBankDump::size, 0xEE);
        EXPECT_FALSE (buildTapeDump (lookup, dump.data(), base)) << base;
        EXPECT_TRUE (allZero (dump)) << base;
    }

    Dump dump ((size_t) TapeBankDump::size, 0xEE);
    // A lookup without a target has to be noticed before it is called.
    EXPECT_FALSE (buildTapeDump ({}, dump.data(), 0));
    EXPECT_TRUE (allZero (dump));

    dump.assign ((size_t) TapeBankDump::size, 0xEE);
    // Programs 0 to 39 are available and 40 is not, so a failure partway through must still leave
    // no record behind in the output.
    EXPECT_FALSE (buildTapeDump ([&bank] (int n) { return n == 40 ? nullptr : bank[(size_t) n].data(); }, dump.data(), 0));
    EXPECT_TRUE (allZero (dump));
}
