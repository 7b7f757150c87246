// Plug-in states as a host hands them back: the program and settings chunks, the editor values,
// the SoundFont assignments and the panel and editor blocks. Whatever a state held, reading it
// must stay inside the data, what it decodes to must be written and read back to the same bytes,
// and the engine and the panel that take it must still work, and come back exactly with a
// good state after it.
#include "FuzzEntryPoint.h"
#include "FuzzSupport.h"
#include "PluginStateReader.h"
#include "PluginStateWriter.h"
#include "ZelPanelState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "%s\n", what);
        std::abort();
    }

    juce::MemoryBlock written (const PluginState& state)
    {
        juce::MemoryBlock block;
        PluginStateWriter::write (state, block);
        return block;
    }

    // What a restore hands the engine and the panel, in the order the processor hands it.
    void apply (const PluginState& state, OrnEngine& engine, ZelPanelState& panel)
    {
        const auto block = state.panel.value_or (ZelPanelState::getDefaultSettingsBlock());

        if (! panel.readSettingsBlock (block.data(), (int) block.size()))
        {
            const auto defaults = ZelPanelState::getDefaultSettingsBlock();
            panel.readSettingsBlock (defaults.data(), (int) defaults.size());
        }

        engine.readSystemSettingsChunk (state.settingsChunk.data(), (int) state.settingsChunk.size());
        engine.selectProgram (state.program);
        engine.readProgramChunk (state.programChunk.data(), (int) state.programChunk.size());
    }

    PluginState currentStateOf (OrnEngine& engine, ZelPanelState& panel)
    {
        PluginState state;
        ProgramChunk::write (state.programChunk.data(), engine.getEditBuffer());
        engine.writeSystemSettingsChunk (state.settingsChunk.data(), (int) state.settingsChunk.size());
        state.program = engine.getCurrentProgramIndex();
        state.panel = panel.getSettingsBlock();
        return state;
    }

    struct Instrument
    {
        Instrument()
        {
            orkfuzz::initialiseFramework();
            engine.prepare (48000.0);
            reference = currentStateOf (engine, panel);
        }

        OrnEngine engine;
        ZelPanelState panel;
        PluginState reference;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Instrument instrument;
    auto& engine = instrument.engine;
    auto& panel = instrument.panel;

    PluginState state;

    if (PluginStateReader::read (data, (int) std::min (size, (size_t) 1 << 30), state) != PluginStateReader::Verdict::usable)
        return 0;

    const auto once = written (state);
    PluginState again;

    if (PluginStateReader::read (once.getData(), (int) once.getSize(), again) != PluginStateReader::Verdict::usable
        || written (again) != once)
        fail ("a decoded state does not read back to the bytes it was written as");

    apply (state, engine, panel);

    float left[64] {}, right[64] {};
    engine.handleMidi (0x90, 60, 100);
    engine.handleMidi (0xB0, 2, 90);
    engine.render (left, right, 64);
    engine.handleMidi (0x80, 60, 0);

    for (int i = 0; i < 64; ++i)
        if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
            fail ("a restored state plays samples that are not finite");

    apply (instrument.reference, engine, panel);

    if (written (currentStateOf (engine, panel)) != written (instrument.reference))
        fail ("a good state no longer restores the instrument after this one");

    return 0;
}
