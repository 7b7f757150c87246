#pragma once

/** The panel's edit pages: 17 rows of items, each item one value of the program (or one name
    character, or one entry of the chord table) with a 16-character label that its value is
    written over. */
namespace ork::zel
{
enum class ZelItemKind
{
    freq, signed100, wave, onOff, bendWidth, trigger, filter, chordNumber, level, nameChar, chordTable
};

struct ZelEditItem
{
    int valueIndex;             // panel value index; the character or chord entry for rows 15, 16
    ZelItemKind kind;
    const char* label;
};

struct ZelEditRow
{
    int firstItem;
    int count;
};

struct ZelEditItemTable
{
    static constexpr int numRows = 17;
    static constexpr int numItems = 90;
    static constexpr int nameRow = 15;
    static constexpr int chordTableRow = 16;
    static constexpr int chordRow = 13;

    static const ZelEditRow rows[numRows];
    static const ZelEditItem items[numItems];

    static const ZelEditItem& item (int row, int subItem) noexcept
    {
        return items[rows[row].firstItem + subItem];
    }

    /** The value range that a kind assumes before the parameter's own range is asked. */
    static void kindRange (ZelItemKind, int& minimum, int& maximum) noexcept;
};
} // namespace ork::zel
