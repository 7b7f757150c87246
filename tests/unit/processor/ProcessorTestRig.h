#pragma once

#include "ORNAudioProcessor.h"

#include <cmath>

/** A prepared processor and helpers to drive it block by block.

    Render spans are observed through the output: the NOISE system setting (index 29) is
    switched by NRPN messages, so the noise loop becomes audible exactly where the engine
    handled the switch, i.e. at the start of a render span. */
struct ProcessorTestRig
{
    static constexpr int noiseSetting = 29;

    explicit ProcessorTestRig (double rate = 44100.0, int blockSize = 64)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    /** The four controllers that set a system setting through NRPN (value + 8192 in 14 bits). */
    static void addSettingNrpn (juce::MidiBuffer& midi, int position, int setting, int value)
    {
        const int word = value + 8192;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 99, 126), position);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 98, setting), position);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 38, word & 0x7F), position);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, (word >> 7) & 0x7F), position);
    }

    static void addNoise (juce::MidiBuffer& midi, int position, bool on)
    {
        addSettingNrpn (midi, position, noiseSetting, on ? 100 : 0);
    }

    void queueNoise (bool on)
    {
        const int word = (on ? 100 : 0) + 8192;
        processor.queueShortMessage (0xB0, 99, 126);
        processor.queueShortMessage (0xB0, 98, noiseSetting);
        processor.queueShortMessage (0xB0, 38, word & 0x7F);
        processor.queueShortMessage (0xB0, 6, (word >> 7) & 0x7F);
    }

    /** Appends events after everything in dest, whatever their positions, the way a host may
        deliver them; MidiBuffer::addEvent would sort them. */
    static void appendUnsorted (juce::MidiBuffer& dest, const juce::MidiBuffer& events)
    {
        for (const auto e : events)
        {
            const auto time = (juce::int32) e.samplePosition;
            const auto size = (juce::uint16) e.numBytes;
            dest.data.addArray (reinterpret_cast<const juce::uint8*> (&time), (int) sizeof (time));
            dest.data.addArray (reinterpret_cast<const juce::uint8*> (&size), (int) sizeof (size));
            dest.data.addArray (e.data, e.numBytes);
        }
    }

    juce::AudioBuffer<float> run (juce::MidiBuffer& midi, int numSamples = 64)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), numSamples);
        buffer.clear();
        processor.processBlock (buffer, midi);
        return buffer;
    }

    juce::AudioBuffer<float> run (int numSamples = 64)
    {
        juce::MidiBuffer none;
        return run (none, numSamples);
    }

    /** Index of the first sample of channel 0 that is not silent, or -1. */
    static int firstAudible (const juce::AudioBuffer<float>& b)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (0, i)) > 1.0e-7f)
                return i;

        return -1;
    }

    static bool isSilent (const juce::AudioBuffer<float>& b)
    {
        return b.getMagnitude (0, b.getNumSamples()) <= 1.0e-7f;
    }

    /** RMS of channel 0: about 0.1 while the noise plays at full level. */
    static float level (const juce::AudioBuffer<float>& b)
    {
        return b.getRMSLevel (0, 0, b.getNumSamples());
    }

    static bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (! juce::exactlyEqual (a.getSample (ch, i), b.getSample (ch, i)))
                    return false;

        return true;
    }

    ORNAudioProcessor processor;
};
