#pragma once

#include <array>
#include <string>

/** The panel's view of one program, in the order of the instrument's tape record: 75 values by
    panel value index, and a name of exactly 10 characters (spaces where the program's name has
    none). The two oscillator FREQ values (indexes 0 and 36) run 0..36, the semitones plus 12. */
struct ZelPanelProgram
{
    static constexpr int numValues = 75;
    static constexpr int nameLength = 10;

    std::array<int, numValues> values {};
    std::string name = std::string ((size_t) nameLength, ' ');

    bool operator== (const ZelPanelProgram& other) const noexcept
    {
        return values == other.values && name == other.name;
    }

    bool operator!= (const ZelPanelProgram& other) const noexcept { return ! operator== (other); }
};
