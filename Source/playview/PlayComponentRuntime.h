#pragma once

#include "playview/PlayComponent.h"

#include <vector>

class OrnEngine;

/** Keeps the rack's knobs and the effect parameters in step. A knob takes its parameter's own
    range and default; moving it edits the host parameter (which the engine, the hardware remote
    and the value display then follow) and shows its name and value on the panel. Every tick the
    knobs nobody holds are set to the engine's values, so automation, program changes and the
    remote move them. */
class PlayComponent::Runtime final : private juce::Timer
{
public:
    static constexpr int tickMs = 33;

    Runtime (PlayComponent& view, ORNAudioProcessor& processor);
    ~Runtime() override;

    void addKnob (juce::Slider& knob, int parameter, const juce::String& label);

    /** Puts the parameter's value, by its choice label where it has one, on the panel. */
    void showKnobValue (int parameter, const juce::String& label, bool held);

    /** One pass over the knobs, as the timer makes every tickMs. */
    void timerCallback() override;

private:
    struct Binding
    {
        juce::Slider* knob;
        int parameter;
    };

    void knobMoved (juce::Slider& knob, int parameter, const juce::String& label);
    int moduleValue (int parameter) const;

    /** A mouse button is down over the knob: the user's drag wins over the engine. */
    static bool isHeld (const juce::Slider& knob);

    ORNAudioProcessor& processor;
    OrnEngine& engine;
    PlayPanel* panel;
    std::vector<Binding> bindings;

    JUCE_DECLARE_NON_COPYABLE (Runtime)
};
