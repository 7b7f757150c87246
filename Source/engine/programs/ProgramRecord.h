#pragma once

#include <cstdint>
#include <cstring>

/** One program as it is kept in the bank, the edit buffer, chunks, files and dumps: 124
    parameter bytes in global parameter order (signed 8-bit values) followed by an 11-byte name
    field (at most 10 characters and a NUL; bytes after the NUL are undefined). */
struct ProgramRecord
{
    static constexpr int numParameters = 124;
    static constexpr int nameOffset = numParameters;
    static constexpr int nameSize = 11;
    static constexpr int maxNameLength = nameSize - 1;
    static constexpr int size = numParameters + nameSize;

    uint8_t bytes[size];

    int getValue (int index) const noexcept { return (int) (int8_t) bytes[index]; }
    void setValue (int index, int value) noexcept { bytes[index] = (uint8_t) (int8_t) value; }

    uint8_t* name() noexcept { return bytes + nameOffset; }
    const uint8_t* name() const noexcept { return bytes + nameOffset; }

    /** Fills the name field after its NUL with NULs (and ends it with one), so that what a
        longer name left behind is never written out with a shorter one. */
    void padName() noexcept
    {
        bool ended = false;
        for (int k = 0; k < nameSize; ++k)
        {
            ended = ended || bytes[nameOffset + k] == 0 || k == maxNameLength;
            if (ended)
                bytes[nameOffset + k] = 0;
        }
    }

    bool parametersEqual (const ProgramRecord& other) const noexcept
    {
        return std::memcmp (bytes, other.bytes, (size_t) numParameters) == 0;
    }
};

static_assert (sizeof (ProgramRecord) == ProgramRecord::size, "a program record is stored byte for byte");

/** Where one global parameter lives: its module (0..5) and its index within that module. */
struct ParameterMapEntry
{
    uint8_t module;
    uint8_t local;
};

/** One row of the system-settings table: range, default and the scale that turns a value into
    the integer carried by chunks, NRPN and the remote (integer = value x scale). */
struct SystemSettingSpec
{
    float minimum;
    float maximum;
    float defaultValue;
    float scale;
    const char* name;
};
