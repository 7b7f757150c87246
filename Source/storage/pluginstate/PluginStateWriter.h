#pragma once

#include "PluginState.h"

/** Writes a plug-in state as hosts keep it: the fixed part (program chunk, settings chunk,
    program number, editor size and layout), then the SoundFont assignments, the display
    contrast, the panel settings and the edit view flag. */
class PluginStateWriter
{
public:
    /** Replaces the block's contents with the state's bytes. */
    static void write (const PluginState& state, juce::MemoryBlock& destination);
};
