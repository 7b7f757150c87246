/*
 * Links each rack knob to one parameter in both directions. A move by the user goes through
 * knobMoved to the host parameter, then to the processor, the engine's selection and the panel's
 * display. The timer carries engine values back to the knobs without notification, so they can't
 * return as edits. The view, its knobs and its panel are held by plain pointers and have to
 * outlive this object.
 */
#include "playview/PlayComponentRuntime.h"

#include "ORNAudioProcessor.h"

PlayComponent::Runtime::Runtime (PlayComponent& view, ORNAudioProcessor& p)
    : processor (p),
      engine (p.getEngine()),
      panel (view.getPanel())
{
    // The panel pointer was copied above and may be null, in which case knobs work but no hint is
    // shown.
    for (int i = 0; i < ork::playview::RackLayout::numKnobs; ++i)
        addKnob (view.getKnob (i), ork::playview::RackLayout::knobs[i].parameter, ork::playview::RackLayout::knobs[i].label);

    startTimer (tickMs);
}

PlayComponent::Runtime::~Runtime()
{
    stopTimer();

    // The handlers capture this object while the knobs belong to the view and live on, so a later
    // move would call into freed memory.
    for (auto& binding : bindings)
    {
        binding.knob->onDragStart = nullptr;
        binding.knob->onDragEnd = nullptr;
        binding.knob->onValueChange = nullptr;
    }
}

int PlayComponent::Runtime::moduleValue (int parameter) const
{
    // The engine is read by module and local index, so the flat parameter number is translated
    // first.
    const auto entry = engine.getParameterMapEntry (parameter);
    return engine.getModuleParameter (entry.module, entry.local);
}

void PlayComponent::Runtime::addKnob (juce::Slider& knob, int parameter, const juce::String& label)
{
    // Range, default and value are set before the handlers exist, so none of this reaches the host
    // as an edit. The range comes first because a slider limits its value to it.
    knob.setRange (engine.getParameterMin (parameter), engine.getParameterMax (parameter), 1.0);
    knob.setDoubleClickReturnValue (true, engine.getParameterDefault (parameter));
    knob.setValue (moduleValue (parameter), juce::dontSendNotification);

    knob.onDragStart = [this, parameter, label] { showKnobValue (parameter, label, true); };
    knob.onDragEnd = [this, parameter, label] { showKnobValue (parameter, label, false); };
    knob.onValueChange = [this, &knob, parameter, label] { knobMoved (knob, parameter, label); };

    bindings.push_back ({ &knob, parameter });
}

void PlayComponent::Runtime::knobMoved (juce::Slider& knob, int parameter, const juce::String& label)
{
    // An index past the end of the host's list, or a parameter of another type, gives null and the
    // move is dropped.
    auto* hostParameter = parameter < processor.getParameters().size()
                              ? dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[parameter])
                              : nullptr;

    if (hostParameter == nullptr)
        return;

    // Each step is a gesture of its own, so that a host records every value the knob passed.
    hostParameter->beginChangeGesture();
    hostParameter->setValueNotifyingHost (hostParameter->convertTo0to1 ((float) knob.getValue()));
    hostParameter->endChangeGesture();

    processor.sendProgramParameter (parameter);
    engine.setSelectedParameter (parameter);
    // Moving the knob with the wheel, no button down, gives a hint that times out; a drag keeps it
    // up.
    showKnobValue (parameter, label, isHeld (knob));
}

void PlayComponent::Runtime::showKnobValue (int parameter, const juce::String& label, bool held)
{
    // Reads the engine rather than the knob, so the display shows the value actually held there.
    const int value = moduleValue (parameter);
    int count = 0;
    const auto* choices = engine.getParameterChoices (parameter, &count);

    // With 3 choices, value 2 shows its label while value 3 falls outside the list and shows as a
    // number.
    const auto text = choices != nullptr && value >= 0 && value < count ? juce::String (juce::CharPointer_UTF8 (choices[value]))
                                                                        : juce::String (value);

    if (panel != nullptr)
        panel->showHint (label, text.trim(), held);
}

bool PlayComponent::Runtime::isHeld (const juce::Slider& knob)
{
    // With several touches at once, more than one knob can be held, so the main mouse alone would
    // not do.
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getCurrentModifiers().isAnyMouseButtonDown() && source.getComponentUnderMouse() == &knob)
            return true;

    return false;
}

void PlayComponent::Runtime::timerCallback()
{
    // Asked once per tick, so that the search through the mouse sources is skipped while nothing
    // is pressed.
    const bool anyButtonDown = juce::Desktop::getInstance().getNumDraggingMouseSources() > 0;

    for (const auto& binding : bindings)
        if (! (anyButtonDown && isHeld (*binding.knob)))
            binding.knob->setValue (moduleValue (binding.parameter), juce::dontSendNotification);
}
