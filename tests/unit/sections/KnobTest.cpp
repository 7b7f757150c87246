/*
 * Checks how OrnKnob answers arrow keys, snaps dragged values and informs its listeners of a
 * press. The tests call the knob's own handlers directly, so no window or real mouse is needed.
 * Values are set up with dontSendNotification, which keeps the setup from calling listeners.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "sections/OrnKnob.h"

TEST (Knob, ArrowKeysStepWithinTheRange)
{
    // Interval 0 lets a knob hold a half-way value, as a continuous one can.
    struct Case { double start; int key; juce::ModifierKeys mods; double interval, expected; };
    // Each row gives start, key, modifiers, interval and result. With Alt the step is a tenth, so
    // 3.0 becomes 3.1 at interval 0. With Ctrl at interval 1 the same 3.1 is rounded back to 3.0.
    const Case cases[] = {
        { 3.0, juce::KeyPress::upKey, {}, 1.0, 4.0 },
        { 3.0, juce::KeyPress::rightKey, {}, 1.0, 4.0 },
        { 2.5, juce::KeyPress::downKey, {}, 0.0, 2.0 },      // a half rounds away from zero first
        { 2.0, juce::KeyPress::leftKey, {}, 1.0, 1.0 },
        { 100.0, juce::KeyPress::upKey, {}, 1.0, 100.0 },    // the range holds at the top
        { 0.0, juce::KeyPress::downKey, {}, 1.0, 0.0 },
        { 3.0, juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 1.0, 3.0 }, // a tenth, lost to the interval
        { 3.0, juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0.0, 3.1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " key " + juce::String (c.key));
        OrnKnob knob ({}, 0, 1.0f);
        knob.setRange (0.0, 100.0, c.interval);
        knob.setValue (c.start, juce::dontSendNotification);

        // The key counts as used even when the value cannot move, as at 100 going up or at 0 going
        // down.
        EXPECT_TRUE (knob.keyPressed (juce::KeyPress (c.key, c.mods, 0)));
        messageloop::deliverPending();
        EXPECT_NEAR (knob.getValue(), c.expected, 1.0e-6);
    }

    OrnKnob knob ({}, 0, 1.0f);
    // Other keys are refused, which lets JUCE offer them to the parent component.
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress ('a')));
}

TEST (Knob, DragsSnapToTenthsOfAStep)
{
    // Gives the test a way to snapValue with the drag mode fixed to absoluteDrag.
    struct Snap : OrnKnob
    {
        Snap() : OrnKnob ({}, 0, 1.0f) {}
        double snap (double v) { return snapValue (v, absoluteDrag); }
    } knob;

    // 3.14 is 31.4 tenths and goes to 31, and -0.26 is -2.6 tenths and goes to -3: the nearest
    // tenth on both sides of zero.
    EXPECT_NEAR (knob.snap (3.14), 3.1, 1.0e-6);
    EXPECT_NEAR (knob.snap (-0.26), -0.3, 1.0e-6);
    EXPECT_NEAR (knob.snap (7.0), 7.0, 1.0e-6);
}

TEST (Knob, APressTellsTheListenersBeforeTheKnobMoves)
{
    struct Listener : OrnKnobListener
    {
        // Reads the value during the call. If the knob moved before telling its listeners,
        // valueSeen could differ from the 40 set below.
        void knobTouched (OrnKnob* k) override { touched.push_back (k); valueSeen = k->getValue(); }
        std::vector<OrnKnob*> touched;
        double valueSeen = -1.0;
    } first, second;

    OrnKnob knob ("12", 0, 1.0f);
    knob.setRange (0.0, 100.0, 1.0);
    knob.setValue (40.0, juce::dontSendNotification);
    knob.setBounds (0, 0, 52, 52);
    knob.addKnobListener (&first);
    knob.addKnobListener (&second);

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // A single left-over-free press in the centre of the 52 x 52 knob, with the knob as both the
    // event's component and its origin.
    const juce::MouseEvent press (source, { 26.0f, 26.0f }, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &knob, &knob, juce::Time::getCurrentTime(), { 26.0f, 26.0f }, juce::Time::getCurrentTime(), 1, false);
    knob.mouseDown (press);

    EXPECT_EQ (first.touched, std::vector<OrnKnob*> { &knob });
    EXPECT_EQ (second.touched, std::vector<OrnKnob*> { &knob });
    EXPECT_EQ (first.valueSeen, 40.0);

    knob.removeKnobListener (&first);
    // The same press again: the removed listener stays at one call while the other one goes to
    // two.
    knob.mouseDown (press);
    EXPECT_EQ (first.touched.size(), 1u);
    EXPECT_EQ (second.touched.size(), 2u);
}
