/*
 * Decodes a host's block of bytes into a PluginState. The two chunk headers are checked first,
 * then the fixed part is copied by offsets from the front. The assignments are looked for right
 * behind it, and the remaining blocks by their distance from the end. A part that is missing or
 * damaged gets its default explicitly, so a state value that was used before keeps nothing old.
 * The layout has to match what PluginStateWriter writes.
 */
#include "PluginStateReader.h"

#include "OrnUtf8.h"
#include "PluginStateLayout.h"

#include <cstring>

using namespace PluginStateLayout;

namespace
{
// Checks no bounds: callers must first make sure that length bytes are there, which is why the
// size tests stand before it in each condition.
bool tagAt (const uint8_t* p, const void* tag, size_t length) noexcept
{
    return std::memcmp (p, tag, length) == 0;
}

// The assignments stand only right after the fixed part; a length that runs past the data, or
// text that is not UTF-8, skips them alone.
std::optional<juce::String> assignmentsIn (const uint8_t* data, size_t size)
{
    constexpr auto textOffset = (size_t) (fixedSize + assignmentsHeaderSize);

    if (size < textOffset || ! tagAt (data + fixedSize, "ORSF", 4))
        return std::nullopt;

    const auto length = juce::ByteOrder::littleEndianInt (data + fixedSize + 4);
    juce::String text;

    // The subtraction cannot wrap, as the size was checked above. With 300 bytes, 69 remain after
    // offset 231, so a length of 70 is refused.
    if ((uint64_t) length <= (uint64_t) (size - textOffset) && OrnUtf8::decode (data + textOffset, length, text))
        return text;

    return std::nullopt;
}
} // namespace

PluginStateReader::Verdict PluginStateReader::read (const void* data, int sizeInBytes, PluginState& state)
{
    const auto* given = static_cast<const uint8_t*> (data);

    // The size test comes before the header reads and also turns away negative sizes, which the
    // cast to size_t below would make huge.
    if (given == nullptr || sizeInBytes < programNumberOffset
        || ! tagAt (given, "ORKP", 4) || juce::ByteOrder::bigEndianShort (given + 8) != ProgramRecord::size
        || ! tagAt (given + settingsChunkOffset, "ORKG", 4)
        || juce::ByteOrder::bigEndianShort (given + settingsChunkOffset + 8) != OrnEngine::numSystemSettings * 2)
        return Verdict::foreign;

    const auto size = (size_t) sizeInBytes;

    std::memcpy (state.programChunk.data(), given, state.programChunk.size());
    std::memcpy (state.settingsChunk.data(), given + settingsChunkOffset, state.settingsChunk.size());

    // Brings a program of an older layout up to date; the headers were checked above.
    isValidProgramChunk (state.programChunk.data(), ProgramChunk::size, ProgramRecord::size);

    // Data that ends right after the settings chunk has no program number and means program 0.
    state.program = size > (size_t) programNumberOffset ? given[programNumberOffset] : 0;

    if (state.program >= OrnEngine::numPrograms)
        return Verdict::programOutOfRange;

    if (size >= (size_t) fixedSize)
    {
        // The signed casts bring back -1 for "none": a stored 0xFF would otherwise read as 255,
        // and 0xFFFF as 65535.
        state.editorLayout = (int) (int8_t) given[editorLayoutOffset];
        state.editorWidth = (int) (int16_t) juce::ByteOrder::bigEndianShort (given + editorWidthOffset);
        state.editorHeight = (int) (int16_t) juce::ByteOrder::bigEndianShort (given + editorHeightOffset);
    }
    else
    {
        state.editorLayout = state.editorWidth = state.editorHeight = -1;
    }

    state.soundFontAssignments = assignmentsIn (given, size);

    const bool mayHaveTrailingBlocks = juce::ByteOrder::bigEndianInt (given + settingsChunkOffset + 4) >= trailingBlocksVersion;
    const auto* end = given + size;

    state.editViewSelected = true;

    // The size test keeps the block from overlapping the fixed part. A flag other than 0 or 1
    // leaves the default.
    if (mayHaveTrailingBlocks && size >= (size_t) (fixedSize + editViewBlockSize)
        && tagAt (end - editViewBlockSize, "ORUI", 4) && end[-1] <= 1)
        state.editViewSelected = end[-1] != 0;

    state.lcdContrast = PluginState::defaultLcdContrast;

    if (mayHaveTrailingBlocks && size >= (size_t) (fixedSize + trailingBlocksSize)
        && tagAt (end - trailingBlocksSize, "ORLC", 4))
    {
        // The three blocks take 5 + 80 + 5 = 90 bytes, so the tag starts at end - 90 and the
        // contrast is end[-86].
        const int stored = end[4 - trailingBlocksSize];
        state.lcdContrast = stored <= 100 ? stored : PluginState::defaultLcdContrast;
    }

    state.panel.reset();

    // Here panelBlockSize includes the tag, 80 bytes, unlike the 72 of PluginState. The block
    // starts at end - 85, whether or not a contrast block precedes it.
    if (mayHaveTrailingBlocks && size >= (size_t) (fixedSize + panelBlockSize + editViewBlockSize))
    {
        const auto* panelBlock = end - (panelBlockSize + editViewBlockSize);

        if (tagAt (panelBlock, panelTag, sizeof (panelTag)))
        {
            PluginState::PanelBlock block;
            std::memcpy (block.data(), panelBlock + sizeof (panelTag), block.size());
            state.panel = block;
        }
    }

    return Verdict::usable;
}
