#pragma once

#include <array>
#include <cstdint>

namespace bxjuce
{
/** The dot patterns of the character display's built-in 5 x 8 character set: ASCII (with the
    yen sign at 0x5C and arrows at 0x7E / 0x7F), half-width katakana from 0xA1 and symbols from
    0xE0. Row k of a code is its k-th dot row from the top, in the low 5 bits (bit 4 is the
    leftmost dot). Codes without a pattern (below 0x20, 0x80 to 0xA0, 0xFE, anything outside
    0..255) give eight empty rows.

    Plain data without the framework, so the font generator shares it with the display. */
using LcdCharacterRows = std::array<std::uint8_t, 8>;

LcdCharacterRows getLcdCharacterRows (int code) noexcept;
}
