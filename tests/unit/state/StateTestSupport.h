#pragma once

#include <gtest/gtest.h>

#include "ORNAudioProcessor.h"
#include "TemporaryRoot.h"

#include <cmath>
#include <vector>

namespace statetest
{
using Bytes = std::vector<uint8_t>;

inline Bytes stateOf (ORNAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

inline void restore (ORNAudioProcessor& p, const Bytes& state)
{
    p.setStateInformation (state.data(), (int) state.size());
}

inline Bytes editBufferOf (const ORNAudioProcessor& p)
{
    const auto& record = const_cast<ORNAudioProcessor&> (p).getEngine().getEditBuffer();
    return { record.bytes, record.bytes + ProgramRecord::size };
}

inline Bytes slotOf (ORNAudioProcessor& p, int n)
{
    const auto& record = p.getEngine().getProgramRecord (n);
    return { record.bytes, record.bytes + ProgramRecord::size };
}

inline Bytes settingsChunkOf (ORNAudioProcessor& p)
{
    Bytes chunk ((size_t) OrnEngine::systemSettingsChunkSize);
    p.getEngine().writeSystemSettingsChunk (chunk.data(), (int) chunk.size());
    return chunk;
}

inline juce::RangedAudioParameter& hostParameter (ORNAudioProcessor& p, int i)
{
    return *dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[i]);
}

/** Sets a parameter as a host's automation does. */
inline void setFromHost (ORNAudioProcessor& p, int i, int value)
{
    auto& parameter = hostParameter (p, i);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) value));
}

/** A legal value of parameter i other than its current one. */
inline int otherValue (ORNAudioProcessor& p, int i)
{
    auto& engine = p.getEngine();
    const int lo = engine.getParameterMin (i), hi = engine.getParameterMax (i);
    const int now = engine.getParameter (i);
    const int middle = lo + (hi - lo) / 2;
    return now != middle ? middle : (now != hi ? hi : lo);
}

/** Parameters edited by the tests: from the voice, the delay and the master equaliser. */
constexpr int editedParameters[] = { 3, 40, 113, 122 };

/** Program 7 with unsaved edits, changed settings, editor values and panel settings. */
inline void makeUsed (ORNAudioProcessor& p)
{
    p.setCurrentProgram (7);

    for (int i : editedParameters)
        setFromHost (p, i, otherValue (p, i));

    auto& engine = p.getEngine();
    engine.setSystemSetting (OrnEngine::outputLevel, 80.0f);
    engine.setSystemSetting (OrnEngine::transpose, -5.0f);
    engine.setSystemSetting (OrnEngine::breathCurve, 40.0f);

    p.setLcdContrast (80);
    p.setEditViewSelected (false);

    auto& panel = p.getPanelState();
    const std::lock_guard<std::recursive_mutex> guard (panel.lock);
    panel.threshold = 77;
    panel.chordTable[3][2] = 4;
    panel.transposeOn = true;
}

/** True when a short phrase renders finite samples. */
inline bool playsFinite (ORNAudioProcessor& p)
{
    p.setRateAndBufferSizeDetails (44100.0, 256);
    p.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 0; block < 20; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, 100), 0);
        }
        buffer.clear();
        p.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
    }

    return true;
}

/** Every test gets a data folder of its own, so that the user bank of one never meets another. */
struct StateTest : ::testing::Test
{
    TemporaryRoot root;
};
} // namespace statetest
