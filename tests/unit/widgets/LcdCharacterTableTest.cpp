#include "bxjuce/widgets/BxLcdCharacterTable.h"

#include <gtest/gtest.h>

namespace
{
using bxjuce::getLcdCharacterRows;
using bxjuce::LcdCharacterRows;

bool isBlank (const LcdCharacterRows& rows)
{
    for (auto r : rows)
        if (r != 0)
            return false;

    return true;
}

// The rows that pin the table to the controller's set: a digit, a letter, the yen sign in
// place of the backslash, the arrow in place of the tilde and the full block at the very end
// (a missing or doubled line anywhere before it would shift that one).
TEST (LcdCharacterTable, TellingRows)
{
    struct Case { int code; LcdCharacterRows rows; };
    const Case cases[] = {
        { 0x30, { 0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E, 0x00 } },
        { 0x41, { 0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x00 } },
        { 0x5C, { 0x11, 0x0A, 0x1F, 0x04, 0x1F, 0x04, 0x04, 0x00 } },
        { 0x7E, { 0x00, 0x04, 0x02, 0x1F, 0x02, 0x04, 0x00, 0x00 } },
        { 0xFF, { 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getLcdCharacterRows (c.code), c.rows) << "code " << std::hex << c.code;
}

// Which codes carry a pattern: everything printable from 0x21 on except the gap between the
// ASCII half and the katakana, and the one unused code before the block.
TEST (LcdCharacterTable, BlankAndPrintedCodes)
{
    for (int code = -1; code <= 0x100; ++code)
    {
        const bool printed = (code >= 0x21 && code <= 0x7F) || (code >= 0xA1 && code <= 0xFD) || code == 0xFF;
        EXPECT_EQ (! isBlank (getLcdCharacterRows (code)), printed) << "code " << std::hex << code;
    }
}

TEST (LcdCharacterTable, RowsUseOnlyFiveDotsAndNoGlyphRepeatsAnother)
{
    for (int code = 0x21; code <= 0xFF; ++code)
    {
        const auto rows = getLcdCharacterRows (code);

        for (auto r : rows)
            EXPECT_EQ (r & ~0x1F, 0) << "code " << std::hex << code;

        // A line pasted twice would show as two equal neighbours.
        if (! isBlank (rows))
        {
            EXPECT_NE (rows, getLcdCharacterRows (code + 1)) << "code " << std::hex << code;
        }
    }
}
}
