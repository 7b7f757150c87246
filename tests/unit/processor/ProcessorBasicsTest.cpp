/*
 * Checks the processor as a host sees it: how it describes itself, how it answers program calls,
 * and how its parameters mirror the engine's. The parameter tests use one index for both sides, so
 * host parameter i is compared with engine parameter i for name, range, default and text. Host
 * writes are then followed from the normalised value through to the engine and its edit buffer.
 */
#include <gtest/gtest.h>

#include "ORNAudioProcessor.h"

TEST (ProcessorBasics, NewInstanceDescribesItself)
{
    // The very first start also selects program 0 when it fills the user bank from the factory
    // bank; this instance finds the bank on disk.
    { ORNAudioProcessor firstStart; }

    ORNAudioProcessor p;
    EXPECT_EQ (p.getName(), "ORK8810");
    EXPECT_EQ (p.getNumPrograms(), 128);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());

    // Selecting program 0 at construction was counted.
    EXPECT_EQ (p.getProgramChangeCount(), 1);
}

TEST (ProcessorBasics, ProgramCallsOutsideTheBankChangeNothing)
{
    ORNAudioProcessor p;
    // Starting from program 3 rather than 0 makes a bad index that falls back to the first program
    // show up.
    p.setCurrentProgram (3);
    ASSERT_EQ (p.getCurrentProgram(), 3);
    const auto count = p.getProgramChangeCount();

    // With 128 programs the valid indices are 0 to 127, so -1 and 128 are the nearest values
    // outside on either side.
    for (int bad : { -1, 128, 1000 })
    {
        SCOPED_TRACE (bad);
        p.setCurrentProgram (bad);
        EXPECT_EQ (p.getCurrentProgram(), 3);
        EXPECT_EQ (p.getProgramName (bad), juce::String());
        p.changeProgramName (bad, "NOPE");
    }

    EXPECT_EQ (p.getProgramChangeCount(), count);
    EXPECT_EQ (p.getProgramName (200), juce::String());

    // A valid rename still works, and on a program other than the selected one, which is 3 here.
    p.changeProgramName (5, "FLUTE");
    EXPECT_EQ (p.getProgramName (5), "FLUTE");
}

// No editor is opened here: constructing the processor is enough to install the look. The inner
// scope ends before the last check so that the destructor has already run.
TEST (ProcessorBasics, BecomesTheDesktopLookAndFeelWhileItLives)
{
    auto& desktop = juce::Desktop::getInstance();
    {
        ORNAudioProcessor p;
        EXPECT_NE (dynamic_cast<OrnLookAndFeel*> (&desktop.getDefaultLookAndFeel()), nullptr);
    }
    EXPECT_EQ (dynamic_cast<OrnLookAndFeel*> (&desktop.getDefaultLookAndFeel()), nullptr);
}

//==============================================================================
// Host parameters.

TEST (HostParameters, OnePerProgramParameterInGlobalOrder)
{
    ORNAudioProcessor p;
    const auto& engine = p.getEngine();
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 124);

    for (int i = 0; i < params.size(); ++i)
    {
        SCOPED_TRACE (i);
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        // The ID is the engine index as text, so parameter 113 has the ID "113". Hosts refer to
        // parameters by ID in saved automation, so reordering the engine's parameters would attach
        // old automation to different ones.
        EXPECT_EQ (withId->getParameterID(), juce::String (i));
        EXPECT_EQ (withId->getVersionHint(), 1);
        // The module's name, trailing blanks and all.
        EXPECT_EQ (withId->getName (100), juce::String (engine.getParameterName (i)));
        EXPECT_EQ (params[i]->getParameterIndex(), i);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        int numChoices = 0;
        engine.getParameterChoices (i, &numChoices);

        // A parameter with labels must be a choice, whose values are label indices from 0 to
        // numChoices - 1; one without labels takes the engine's own minimum and maximum.
        if (numChoices > 0)
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterChoice*> (params[i]), nullptr);
            EXPECT_EQ (ranged->getNormalisableRange().end, (float) (numChoices - 1));
        }
        else
        {
            EXPECT_EQ (ranged->getNormalisableRange().start, (float) engine.getParameterMin (i));
            EXPECT_EQ (ranged->getNormalisableRange().end, (float) engine.getParameterMax (i));
        }

        // Hosts step every parameter in whole values: a choice per label, an integer per number.
        EXPECT_TRUE (params[i]->isDiscrete());
        // The distance between the ends, one less than the number of steps: four labels give a
        // span of 3 and 4 steps, and a range of -50 to 50 gives 100 and 101 steps.
        const int span = numChoices > 0 ? numChoices - 1 : engine.getParameterMax (i) - engine.getParameterMin (i);
        EXPECT_EQ (params[i]->getNumSteps(), span + 1);
        // The steps sit where the stored values always were.
        for (int v = 0; v <= span; ++v)
            EXPECT_EQ (ranged->convertFrom0to1 (ranged->convertTo0to1 ((float) v + ranged->getNormalisableRange().start)),
                       (float) v + ranged->getNormalisableRange().start);

        // The parameter holds its default normalised, so it is converted back to engine units
        // before the comparison.
        EXPECT_EQ ((int) ranged->convertFrom0to1 (ranged->getDefaultValue()), engine.getParameterDefault (i));
    }
}

TEST (HostParameters, ValueTexts)
{
    ORNAudioProcessor p;
    const auto& params = p.getParameters();

    struct Case { int index; int value; const char* text; };
    // Indices 84 to 86 show their unit; 83 and 110 expect the bare number, with its sign when
    // negative.
    const Case cases[] = { { 84, 25, "25 ms" }, { 85, 100, "100 ms" }, { 86, 0, "0 ms" }, { 83, 25, "25" }, { 110, -40, "-40" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[c.index]);
        ASSERT_NE (ranged, nullptr);

        int numChoices = 0;
        p.getEngine().getParameterChoices (c.index, &numChoices);
        if (numChoices > 0)
            continue; // a parameter with labels shows its label instead

        // A value outside the range would be clamped to one end on conversion and show that end's
        // text, so such a row is passed over.
        if ((float) c.value < ranged->getNormalisableRange().start || (float) c.value > ranged->getNormalisableRange().end)
            continue;

        EXPECT_EQ (ranged->getText (ranged->convertTo0to1 ((float) c.value), 100), c.text);

        // What the host shows, typed back in, gives the same value.
        EXPECT_EQ ((int) ranged->convertFrom0to1 (ranged->getValueForText (c.text)), c.value);
    }
}

TEST (HostParameters, HostWritesReachTheEngineInsideTheRange)
{
    ORNAudioProcessor p;
    auto& engine = p.getEngine();
    const int index = 113; // DL:TIME
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
    ASSERT_NE (param, nullptr);
    const int lo = engine.getParameterMin (index), hi = engine.getParameterMax (index);

    struct Case { float normalised; int expected; };
    // The midpoint may fall between two whole values, as 49.5 does in a range of 0 to 99, so the
    // expected value goes through the parameter's own snapping. The rows at -0.2 and 1.7 lie
    // outside the normalised range and must end at the minimum and the maximum.
    const Case cases[] = { { 0.5f, (int) param->getNormalisableRange().snapToLegalValue (lo + 0.5f * (float) (hi - lo)) },
                           { -0.2f, lo }, { 1.7f, hi }, { 1.0f, hi }, { 0.0f, lo } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.normalised);
        param->setValueNotifyingHost (c.normalised);
        EXPECT_EQ (engine.getParameter (index), c.expected);
        // The edit buffer stores raw bytes, so the byte is read as signed: a stored 0xD8 is -40,
        // not 216.
        EXPECT_EQ ((int) (juce::int8) engine.getEditBuffer().bytes[index], c.expected);
        EXPECT_TRUE (engine.isParameterChangePending (index));
    }
}

TEST (HostParameters, TheNotifiedValueIsReadBackFromTheParameter)
{
    ORNAudioProcessor p;
    auto& engine = p.getEngine();
    const int index = 113;
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
    ASSERT_NE (param, nullptr);

    // The parameter has moved on to its maximum by the time a stale notification arrives.
    param->setValue (1.0f);
    // setValue() calls no listeners, so the engine has not yet heard of the move. The notification
    // carries 0.0, which would give the minimum if the argument were used; the maximum shows that
    // the parameter itself was read.
    static_cast<juce::AudioProcessorParameter::Listener&> (p).parameterValueChanged (index, 0.0f);
    EXPECT_EQ (engine.getParameter (index), engine.getParameterMax (index));
}
