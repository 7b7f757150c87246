#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "ProcessorTestRig.h"

#include <thread>
#include <vector>

namespace
{
// What a host hears of the processor: parameter values and program changes.
struct HostEar final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterCalls; }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            ++programChanges;
    }

    int parameterCalls = 0;
    int programChanges = 0;
};

int shownValue (ORNAudioProcessor& p, int i)
{
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[i]);
    const auto& range = ranged->getNormalisableRange();
    return (int) range.snapToLegalValue (range.convertFrom0to1 (ranged->getValue()));
}

std::vector<int> parametersThatDiffer (ORNAudioProcessor& p)
{
    std::vector<int> differ;
    for (int i = 0; i < p.getParameters().size(); ++i)
        if (shownValue (p, i) != p.getEngine().getParameter (i))
            differ.push_back (i);
    return differ;
}

int countDifferences (const ProgramRecord& a, const ProgramRecord& b)
{
    int n = 0;
    for (int i = 0; i < ProgramRecord::numParameters; ++i)
        n += a.bytes[i] != b.bytes[i] ? 1 : 0;
    return n;
}

// The remote-parameter message that sets global parameter g to v (bytes 1 to 8 add up to 0).
juce::MidiMessage remoteParameter (int g, int v)
{
    const int word = v + 8192;
    juce::uint8 bytes[] = { 0xF0, 0x05, 0x10, 0x01, 0x7F, (juce::uint8) g, (juce::uint8) ((word >> 7) & 0x7F),
                            (juce::uint8) (word & 0x7F), 0, 0xF7 };
    int sum = 0;
    for (int i = 1; i < 8; ++i)
        sum += bytes[i];
    bytes[8] = (juce::uint8) ((256 - (sum & 0xFF)) & 0xFF);
    return juce::MidiMessage (bytes, (int) sizeof (bytes));
}
} // namespace

//==============================================================================
// The host's parameters follow every program change.

TEST (HostRecall, ANewInstanceShowsTheProgramItPlays)
{
    ORNAudioProcessor p;

    // Program 0 is not the modules' defaults, so parameters left at their defaults would show.
    ProgramRecord defaults {};
    for (int i = 0; i < ProgramRecord::numParameters; ++i)
        defaults.setValue (i, p.getEngine().getParameterDefault (i));
    ASSERT_GT (countDifferences (defaults, p.getEngine().getEditBuffer()), 0);

    EXPECT_EQ (parametersThatDiffer (p), std::vector<int> {});
}

TEST (HostRecall, EveryWayOfChangingTheProgramReachesTheHost)
{
    enum class Way { hostProgramList, midiOnTheAudioThread, screenSelection };
    struct Case { const char* what; Way way; int program; bool hostKnowsAlready; };
    const Case cases[] = {
        { "the host's program list", Way::hostProgramList, 5, true },
        { "a MIDI program change played on the audio thread", Way::midiOnTheAudioThread, 9, false },
        { "a selection on the screens", Way::screenSelection, 12, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorTestRig rig;
        auto& p = rig.processor;
        auto& engine = p.getEngine();
        const auto before = engine.getEditBuffer();
        ASSERT_GT (countDifferences (before, engine.getProgramRecord (c.program)), 0);

        HostEar ear;
        p.addListener (&ear);

        if (c.way == Way::hostProgramList)
        {
            p.setCurrentProgram (c.program);

            // At once: a host reads the values back straight after choosing.
            EXPECT_EQ (parametersThatDiffer (p), std::vector<int> {});
        }
        else if (c.way == Way::midiOnTheAudioThread)
        {
            std::thread audio ([&]
            {
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::programChange (1, c.program), 0);
                rig.run (midi);
            });
            audio.join();
        }
        else
        {
            const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
            engine.selectProgram (c.program);
        }

        ASSERT_EQ (engine.getCurrentProgramIndex(), c.program);
        EXPECT_TRUE (messageloop::runUntil ([&] { return parametersThatDiffer (p).empty(); }, 2000));
        messageloop::runUntil ([&] { return ear.programChanges > 0; }, c.hostKnowsAlready ? 100 : 2000);

        // Only the values that changed are sent, and the host hears of the program change
        // unless it made it itself.
        EXPECT_EQ (ear.parameterCalls, countDifferences (before, engine.getEditBuffer()));
        EXPECT_EQ (ear.programChanges, c.hostKnowsAlready ? 0 : 1);
        p.removeListener (&ear);
    }
}

TEST (HostRecall, ATutorialProgramAndItsEndReachTheHost)
{
    ORNAudioProcessor p;
    const auto user = p.getEngine().getEditBuffer();

    p.saveEditBufferSnapshot (3);
    ASSERT_GT (countDifferences (user, p.getEngine().getEditBuffer()), 0);
    EXPECT_TRUE (messageloop::runUntil ([&] { return parametersThatDiffer (p).empty(); }, 2000));

    p.restoreEditBufferSnapshot();
    EXPECT_TRUE (messageloop::runUntil ([&] { return parametersThatDiffer (p).empty(); }, 2000));
    EXPECT_EQ (countDifferences (user, p.getEngine().getEditBuffer()), 0);
}

//==============================================================================
// The MIDI queue between the message thread and the audio thread.

TEST (MidiQueue, AWriterFarOutgrowingTheQueueWhileBlocksPlayLosesAndReordersNothing)
{
    ProcessorTestRig rig;
    auto& engine = rig.processor.getEngine();
    const int numParameters = engine.getNumParameterEntries();

    // Round r writes every parameter a value of its own; whatever is lost or overtaken leaves
    // some parameter at an older round's value. Many rounds are several times what the queue
    // holds at first, so it grows while the audio thread keeps taking from it.
    constexpr int rounds = 40;
    const auto valueFor = [&] (int g, int round)
    {
        const int lo = engine.getParameterMin (g), hi = engine.getParameterMax (g);
        return lo + (round * 7 + g) % (hi - lo + 1);
    };

    const auto writeRound = [&] (int round)
    {
        for (int g = 0; g < numParameters; ++g)
        {
            auto message = remoteParameter (g, valueFor (g, round));

            // A check byte of F7 would end the message early; another round covers g.
            if (message.getRawData()[8] != 0xF7)
                rig.processor.queueMidiMessage (message);
        }
    };

    // Half of it before the audio thread starts, so that the queue has to grow at least once.
    for (int round = 0; round < rounds / 2; ++round)
        writeRound (round);

    std::atomic<bool> writing { true };
    std::thread audio ([&]
    {
        while (writing.load())
            rig.run (32);

        rig.run (32);
    });

    for (int round = rounds / 2; round < rounds; ++round)
        writeRound (round);

    writing = false;
    audio.join();

    for (int g = 0; g < numParameters; ++g)
    {
        int round = rounds - 1;
        while (remoteParameter (g, valueFor (g, round)).getRawData()[8] == 0xF7)
            --round;

        EXPECT_EQ (engine.getParameter (g), valueFor (g, round)) << "parameter " << g;
    }
}
