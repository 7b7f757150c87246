#pragma once

#include "OrnEngine.h"

#include <array>
#include <optional>

/** What a plug-in state holds, decoded: the edit buffer's program chunk and the settings chunk
    as the engine reads them, the program the edits were made to, the editor's last size and
    layout, and the blocks that follow them. */
struct PluginState
{
    static constexpr int panelBlockSize = 72;
    static constexpr int defaultLcdContrast = 50;

    using ProgramChunkBytes = std::array<uint8_t, ProgramChunk::size>;
    using SettingsChunkBytes = std::array<uint8_t, OrnEngine::systemSettingsChunkSize>;
    using PanelBlock = std::array<uint8_t, panelBlockSize>;

    ProgramChunkBytes programChunk {};
    SettingsChunkBytes settingsChunk {};
    int program = 0;

    // -1 where the state carries none: the editor then chooses for itself.
    int editorWidth = -1;
    int editorHeight = -1;
    int editorLayout = -1;

    /** The SoundFont assignments as JSON text: written only by an instance that has a SoundFont
        library, and absent after reading when the block is missing or damaged. */
    std::optional<juce::String> soundFontAssignments;

    int lcdContrast = defaultLcdContrast;

    /** The front panel's settings: absent after reading a state that carries none, when the
        panel's own defaults apply. Written as an empty block when absent, which no panel takes. */
    std::optional<PanelBlock> panel;

    bool editViewSelected = true;
};
