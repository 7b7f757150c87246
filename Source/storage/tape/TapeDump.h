#pragma once

#include <cstdint>
#include <functional>

/** Layout of the ZEL4400 tape image of half a bank: one magic byte, 64 program records of 85
    bytes and 64 bytes of zero padding. The codec and the mapping work on plain byte arrays of
    this size. */
struct TapeBankDump
{
    static constexpr int size = 5505;
    static constexpr uint8_t magic = 0xAA;
    static constexpr int numPrograms = 64;
    static constexpr int recordSize = 85;
    static constexpr int numFieldBytes = 75;
    static constexpr int nameLength = 10;
    static constexpr int paddingOffset = 1 + numPrograms * recordSize;
    static constexpr int paddingSize = size - paddingOffset;

    static constexpr int recordOffset (int i) noexcept { return 1 + recordSize * i; }
    static constexpr int nameOffset (int i) noexcept { return recordOffset (i) + numFieldBytes; }
};

static_assert (TapeBankDump::paddingOffset == 5441 && TapeBankDump::paddingSize == 64,
               "the padding follows the 64 records");

/** Sizes of the product's 135-byte program record as the tape mapping sees it. */
struct TapeProgramLayout
{
    static constexpr int numParameters = 124;
    static constexpr int nameOffset = numParameters;
    static constexpr int nameSize = 11;
    static constexpr int size = numParameters + nameSize;
};

/** The ranges of the product's parameters by global index (0..123), as the modules report them.
    Importing a tape program needs them; the engine provides them at run time. */
class TapeParameterLimits
{
public:
    virtual ~TapeParameterLimits() = default;

    virtual int getParameterMin (int globalIndex) const = 0;
    virtual int getParameterMax (int globalIndex) const = 0;
    virtual int getParameterDefault (int globalIndex) const = 0;
};

/** Returns the 135 bytes of bank program n as the player currently hears it (the edit buffer
    for the current program), or nullptr when there is no such program. */
using TapeProgramLookup = std::function<const uint8_t* (int programIndex)>;

/** Writes the 75 parameter bytes of a tape record from a 135-byte program. */
void programToTapeRecord (const uint8_t* program, uint8_t* record);

/** Builds a complete 135-byte program from the 75 parameter bytes of a tape record and its 10
    name bytes. Parameters without a tape field take their defaults. */
void tapeRecordToProgram (const TapeParameterLimits& limits, const uint8_t* record,
                          const uint8_t* name, uint8_t* out);

/** Fills a 5505-byte dump from programs base .. base + 63. Fails, leaving the dump all zero,
    when base is neither 0 nor 64, the lookup is empty or a program is missing. */
bool buildTapeDump (const TapeProgramLookup& lookup, uint8_t* dump, int base);
