// Plug-in states as a host hands them back: the engine's program and settings chunks, the
// panel and editor blocks and the SoundFont assignments. Whatever a state held, the instrument
// must still work, and a good state must then restore it exactly.
#include "FuzzEntryPoint.h"
#include "FuzzSupport.h"
#include "ORNAudioProcessor.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    struct Instrument
    {
        Instrument()
        {
            orkfuzz::initialiseFramework();
            orkfuzz::useScratchDataFolder();
            processor = std::make_unique<ORNAudioProcessor>();
            processor->prepareToPlay (48000.0, 64);
            processor->getStateInformation (reference);
        }

        std::unique_ptr<ORNAudioProcessor> processor;
        juce::MemoryBlock reference;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Instrument instrument;
    auto& p = *instrument.processor;

    p.setStateInformation (data, (int) size);

    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, 90), 1);
    p.processBlock (audio, midi);

    juce::MemoryBlock written;
    p.getStateInformation (written);

    p.setStateInformation (instrument.reference.getData(), (int) instrument.reference.getSize());
    juce::MemoryBlock restored;
    p.getStateInformation (restored);

    if (restored != instrument.reference)
    {
        std::fprintf (stderr, "a good state no longer restores the instrument after this one\n");
        std::abort();
    }

    return 0;
}
