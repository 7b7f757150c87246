/*
 * Writes a PluginState as one run of bytes in the order PluginStateReader expects, replacing what
 * the destination held.
 */
#include "PluginStateWriter.h"

#include "PluginStateLayout.h"

void PluginStateWriter::write (const PluginState& state, juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream out (destination, false);

    out.write (state.programChunk.data(), state.programChunk.size());
    out.write (state.settingsChunk.data(), state.settingsChunk.size());
    out.writeByte ((char) state.program);
    // A width of -1 is stored as 0xFFFF, which the reader's signed cast turns back into -1.
    out.writeShortBigEndian ((short) state.editorWidth);
    out.writeShortBigEndian ((short) state.editorHeight);
    out.writeByte ((char) (state.editorLayout & 0xFF));

    if (state.soundFontAssignments.has_value())
    {
        const auto& assignments = *state.soundFontAssignments;
        // Counted in bytes, not characters, because the reader measures the text that way.
        const auto length = assignments.getNumBytesAsUTF8();
        out.write ("ORSF", 4);
        out.writeInt ((int) length);   // little-endian
        out.write (assignments.toRawUTF8(), length);
    }

    // From here on each block is written unconditionally and in fixed order, since the reader
    // finds them by counting back from the end.
    out.write ("ORLC", 4);
    out.writeByte ((char) state.lcdContrast);

    out.write (PluginStateLayout::panelTag, sizeof (PluginStateLayout::panelTag));
    const auto panel = state.panel.value_or (PluginState::PanelBlock {});
    out.write (panel.data(), panel.size());

    out.write ("ORUI", 4);
    out.writeByte (state.editViewSelected ? 1 : 0);
}
