#pragma once

class OrnKnob;

/** Told when a knob is pressed, before the knob itself reacts: a screen uses it to put the
    knob's parameter on the value display as soon as a finger lands on it. */
class OrnKnobListener
{
public:
    virtual ~OrnKnobListener() = default;
    virtual void knobTouched (OrnKnob* knob) = 0;
};
