/*
 * A rotary knob with two grids: dragging snaps to a tenth of its step, while arrow keys move by
 * whole steps, or by tenths with Ctrl or Alt. Listeners hear of a touch before the slider acts on
 * it.
 */
#include "OrnKnob.h"

#include <algorithm>
#include <cmath>

namespace
{
// Nearest whole number, halves away from zero.
double nearest (double x)
{
    return std::round (x);
}
}

OrnKnob::OrnKnob (const juce::String& name, int tagToUse, float stepToUse)
    : juce::Slider (name),
      tag (tagToUse),
      step (stepToUse),
      fineStep (stepToUse * 0.1f)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

void OrnKnob::removeKnobListener (OrnKnobListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void OrnKnob::mouseDown (const juce::MouseEvent& e)
{
    // A copy: a listener may open or close screens that add or remove listeners.
    const auto toTell = listeners;

    for (auto* l : toTell)
        l->knobTouched (this);

    juce::Slider::mouseDown (e);
}

bool OrnKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const bool up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const bool down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;

    // Other keys are reported as unhandled, leaving them to other components.
    if (! up && ! down)
        return false;

    const auto mods = key.getModifiers();
    const double s = (mods.isCtrlDown() || mods.isAltDown()) ? fineStep : step;
    // The value is first rounded to the grid and then moved: with step 1, up takes 3.4 to 4 but
    // 3.6 to 5.
    const double n = nearest (getValue() / s) + (up ? 1.0 : -1.0);
    setValue (n * s, juce::sendNotificationAsync);
    return true;
}

void OrnKnob::focusGained (FocusChangeType)
{
    repaint();
}

void OrnKnob::focusLost (FocusChangeType)
{
    repaint();
}

double OrnKnob::snapValue (double attemptedValue, DragMode)
{
    // With step 1 the fine step is 0.1, so 3.47 becomes 34.7, rounds to 35 and ends as 3.5.
    return nearest (attemptedValue / fineStep) * fineStep;
}
