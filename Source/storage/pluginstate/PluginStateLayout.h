#pragma once

#include "PluginState.h"

/** Where the parts of a plug-in state stand. The fixed part comes first; the blocks after it
    are found by their distance from the end of the data, so that a reader need not know what
    stands between. */
namespace PluginStateLayout
{
    constexpr int settingsChunkOffset = ProgramChunk::size;                                      // 145
    constexpr int programNumberOffset = settingsChunkOffset + OrnEngine::systemSettingsChunkSize; // 217
    constexpr int editorWidthOffset = programNumberOffset + 1;
    constexpr int editorHeightOffset = editorWidthOffset + 2;
    constexpr int editorLayoutOffset = editorHeightOffset + 2;
    constexpr int fixedSize = editorLayoutOffset + 1;                                            // 223

    constexpr int assignmentsHeaderSize = 8;                                                    // "ORSF", length
    constexpr int editViewBlockSize = 5;                                                        // "ORUI", flag
    constexpr int panelTagSize = 8;
    constexpr int panelBlockSize = panelTagSize + PluginState::panelBlockSize;                  // "ZELPH" 00 00 00, block
    constexpr int contrastBlockSize = 5;                                                        // "ORLC", contrast
    constexpr int trailingBlocksSize = contrastBlockSize + panelBlockSize + editViewBlockSize;

    constexpr uint8_t panelTag[panelTagSize] = { 'Z', 'E', 'L', 'P', 'H', 0, 0, 0 };

    // Settings chunks older than this carry none of the trailing blocks.
    constexpr uint32_t trailingBlocksVersion = 0x01002300u;
}
