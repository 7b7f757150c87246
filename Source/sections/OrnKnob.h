#pragma once

#include "OrnKnobListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The rotary knob of the section editors and screens: arrow keys step it, Ctrl or Alt in
    tenths, drags snap to tenths of a step, and a press tells the knob's listeners first. */
class OrnKnob : public juce::Slider
{
public:
    OrnKnob (const juce::String& name, int tag, float step);

    void addKnobListener (OrnKnobListener* listener) { listeners.push_back (listener); }
    void removeKnobListener (OrnKnobListener* listener);

    int getTag() const noexcept { return tag; }
    float getStep() const noexcept { return step; }

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    double snapValue (double attemptedValue, DragMode) override;

private:
    const int tag;
    const float step;
    const float fineStep;
    std::vector<OrnKnobListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnKnob)
};
