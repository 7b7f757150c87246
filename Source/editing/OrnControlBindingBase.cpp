/*
 * Binds a panel's widgets to engine parameters and system settings in both directions. A
 * registered parameter widget carries its parameter index as its component name, and parseIndex
 * turns that name back into the index when an edit or a refresh needs it. Edits go out through
 * setParameterFromControl or setSystemSettingFromControl. Engine changes come back as listener
 * calls that set dirty flags, which the timer drains into widget refreshes made without
 * notification, so that a refresh does not return as an edit. Widgets have to be registered and
 * the slots filled before finishControlSetup runs.
 */
#include "OrnControlBindingBase.h"

#include "extin/OrnExtSrcCombo.h"
#include "screenhost/OrnScreenHost.h"

namespace
{
namespace param = ork::param;

bool isRotary (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag
        || style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
}
}

OrnControlBindingBase::OrnControlBindingBase (ORNAudioProcessor& p, int page)
    : processor (p),
      engine (p.getEngine()),
      core (dynamic_cast<OrnCore*> (p.getEngine().getModule (0))),
      sourcePage (page)
{
    // Everything starts dirty, so the first drain brings the registered controls up to date.
    parameterDirty.fill (true);
    for (auto& flag : settingDirty)
        flag = true;

    // Listening starts last: a callback from another thread may come at once and must find the
    // flags set up.
    engine.addListener (this);
}

OrnControlBindingBase::~OrnControlBindingBase()
{
    // Stops callbacks from reaching a panel that is going away. Members of a subclass are already
    // destroyed by now, so the registered pointers must not be followed here.
    engine.removeListener (this);
    stopTimer();
}

void OrnControlBindingBase::registerParameterSlider (OrnKnob* slider, int parameter)
{
    if (slider == nullptr)
        return;

    // The name is the binding: renaming the slider later would cut it off from its parameter. A
    // negative index is still written as the name, but it parses as negative and stays unbound.
    slider->setName (juce::String (parameter));

    if (parameter < 0)
        return;

    slider->addKnobListener (this);
    slider->setDoubleClickReturnValue (true, engine.getParameterDefault (parameter), juce::ModifierKeys::altModifier);
    parameterSliders.add (slider);
    // The new slider may be the breath smoothing one, which has to be hidden at once when the mode
    // leaves it idle.
    updateBreathSmoothControls();
}

void OrnControlBindingBase::registerSettingSlider (OrnKnob* slider, int setting)
{
    if (slider == nullptr || setting < 0 || setting >= OrnEngine::numSystemSettings)
        return;

    if (setting == OrnEngine::transpose)
        slider->setRange (OrnEngine::getSystemSettingMin (setting), OrnEngine::getSystemSettingMax (setting), 1.0);

    slider->addKnobListener (this);
    slider->setDoubleClickReturnValue (true, OrnEngine::getSystemSettingSpec (setting).defaultValue, juce::ModifierKeys::altModifier);
    // The two arrays run in parallel: the slider at position i shows the setting at position i.
    // Add to both or to neither.
    settingSliders.add (slider);
    settingSliderIndices.add (setting);
}

void OrnControlBindingBase::registerParameterCombo (juce::ComboBox* combo, int parameter)
{
    if (combo == nullptr)
        return;

    combo->setName (juce::String (parameter));

    if (&combo->getLookAndFeel() != &lcdComboLookAndFeel)
        combo->setLookAndFeel (&lcdComboLookAndFeel);

    // The value label beneath shows the choice in the display's own face; the combo only lists and sets it.
    combo->setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
    combo->clear (juce::dontSendNotification);

    int numChoices = 0;
    const char* const* labels = engine.getParameterChoices (parameter, &numChoices);

    // An empty label leaves a gap in the ids, so that every item's id stays its value + 1.
    for (int i = 0; labels != nullptr && i < numChoices; ++i)
        if (labels[i] != nullptr && labels[i][0] != 0)
            combo->addItem (labels[i], i + 1);

    // Ids are value + 1 because a ComboBox uses id 0 for "nothing selected": value 0 is id 1,
    // value 3 is id 4.
    combo->setSelectedId (engine.getParameter (parameter) + 1, juce::dontSendNotification);

    if (auto* ext = dynamic_cast<OrnExtSrcCombo*> (combo))
    {
        ext->processor = &processor;
        ext->hostScreen = findOverlayHost();
        ext->setScrollWheelEnabled (false);
        ext->setWantsKeyboardFocus (false);
        ext->setText (processor.getExtSourceName(), juce::dontSendNotification);
    }

    parameterCombos.add (combo);
}

void OrnControlBindingBase::registerParameterButton (juce::Button* button, int parameter)
{
    if (button == nullptr)
        return;

    button->setName (juce::String (parameter));
    button->setTriggeredOnMouseDown (true);
    parameterButtons.add (button);
}

void OrnControlBindingBase::registerParameterLed (bxjuce::BxLed* led, int parameter)
{
    if (led == nullptr)
        return;

    led->setName (juce::String (parameter));
    parameterLeds.add (led);
}

void OrnControlBindingBase::registerParameterLabel (juce::Label* label, int parameter)
{
    if (label == nullptr)
        return;

    label->setName (juce::String (parameter));
    parameterLabels.add (label);
}

// Returns the first widget whose name parses to the index, or null, so register at most one of
// each kind per parameter on a panel.
template <typename Widget>
Widget* OrnControlBindingBase::findRegistered (const juce::Array<Widget*>& list, int parameter) const
{
    for (auto* w : list)
        if (parseIndex (*w) == parameter)
            return w;

    return nullptr;
}

void OrnControlBindingBase::setParameterFromControl (int parameter, int value)
{
    if (parameter < 0 || parameter >= OrnEngine::numParameters)
        return;

    // The program parameter's index is also its position in the processor's list. Snapping makes
    // the value legal before it is normalised: with a plain range of 0 to 10, a 12 becomes 10 and
    // is sent as 1.0.
    if (auto* p = processor.getParameters()[parameter])
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->getNormalisableRange().snapToLegalValue ((float) value)));

    // Only the index is passed on, so the new value must already be in place.
    processor.sendProgramParameter (parameter);
    engine.setSelectedParameter (parameter);
}

void OrnControlBindingBase::setSystemSettingFromControl (int setting, float value)
{
    if (setting < 0 || setting >= OrnEngine::numSystemSettings)
        return;

    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.setSystemSetting (setting, value);
    }

    processor.sendSystemSetting (setting);
    engine.setSelectedSystemSetting (setting);
}

void OrnControlBindingBase::handleSliderChange (juce::Slider* slider)
{
    if (slider == nullptr)
        return;

    const std::pair<juce::Slider*, int> settingSlots[] = {
        { outputLevelSlider, 0 }, { transposeSlider, 16 }, { vibDepthSlider, 24 }, { glideDepthSlider, 25 }
    };

    for (const auto& [s, setting] : settingSlots)
    {
        if (s != slider)
            continue;

        const auto& spec = OrnEngine::getSystemSettingSpec (setting);
        auto v = (float) slider->getValue();

        // An out-of-range value is replaced by the default, not clamped to the nearer limit.
        if (v < spec.minimum || v > spec.maximum)
            v = spec.defaultValue;

        setSystemSettingFromControl (setting, v);
        return;
    }

    const int p = parseIndex (*slider);

    if (p >= 0)
        setParameterFromControl (p, (int) slider->getValue());
}

void OrnControlBindingBase::handleButtonClick (juce::Button* button)
{
    const int p = button != nullptr ? parseIndex (*button) : -1;

    // Toggles between 0 and 1: a 0 becomes 1 - 0 = 1, a 1 becomes 1 - 1 = 0.
    if (p >= 0)
        setParameterFromControl (p, 1 - engine.getParameter (p));
}

void OrnControlBindingBase::handleComboChange (juce::ComboBox* combo)
{
    if (combo == nullptr || dynamic_cast<OrnExtSrcCombo*> (combo) != nullptr)
        return;

    const int id = combo->getSelectedId();
    const int p = parseIndex (*combo);

    if (id > 0 && p >= 0)
        setParameterFromControl (p, id - 1);
}

void OrnControlBindingBase::knobTouched (OrnKnob* knob)
{
    // Setting knobs are looked up first, by their position in the registry, because registering
    // them does not give them an index as a name. A touch selects what the knob is bound to and
    // changes no value.
    const int position = settingSliders.indexOf (knob);

    if (position >= 0)
    {
        engine.setSelectedSystemSetting (settingSliderIndices[position]);
        return;
    }

    const int p = knob != nullptr ? parseIndex (*knob) : -1;

    if (p >= 0)
        engine.setSelectedParameter (p);
}

void OrnControlBindingBase::beginGestureFor (const juce::Component& control)
{
    const int p = parseIndex (control);

    if (p < 0 || p >= OrnEngine::numParameters)
        return;

    // Hosts expect a begun gesture to be ended, so each call needs a later endGestureFor with a
    // control of the same name.
    if (auto* parameter = processor.getParameters()[p])
        parameter->beginChangeGesture();

    engine.setSelectedParameter (p);
}

void OrnControlBindingBase::endGestureFor (const juce::Component& control)
{
    const int p = parseIndex (control);

    if (p >= 0 && p < OrnEngine::numParameters)
        if (auto* parameter = processor.getParameters()[p])
            parameter->endChangeGesture();
}

//==============================================================================
void OrnControlBindingBase::finishControlSetup()
{
    for (auto* c : initiallyHiddenChildren)
        if (c != nullptr)
            c->setVisible (false);

    // Fetched here and not in the constructor, where the virtual call would not reach a subclass's
    // override.
    backgroundDrawable = getBackgroundImage();
    updateKnobStyles();
    // Runs one tick by hand so that the controls show the engine's values before the timer first
    // fires. It comes after the hiding above, so the breath smoothing controls end up as the mode
    // wants them.
    timerCallback();
}

void OrnControlBindingBase::updateBreathSmoothControls()
{
    // Modes 1 and 2 enable and show the slider; any other mode hides it and shows the cover
    // instead.
    const int mode = engine.getParameter (param::breathSmoothMode);
    const bool active = mode == 1 || mode == 2;

    for (auto* s : parameterSliders)
    {
        if (parseIndex (*s) != param::breathSmooth)
            continue;

        s->setEnabled (active);
        s->setVisible (active);
        s->setAlpha (1.0f);
    }

    if (breathSmoothCover != nullptr)
    {
        breathSmoothCover->setInterceptsMouseClicks (false, false);
        breathSmoothCover->setVisible (! active);
    }
}

void OrnControlBindingBase::updateKnobStyles()
{
    const bool linear = engine.getSystemSetting (OrnEngine::knobMode) >= 0.5f;
    const auto style = linear ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::Rotary;

    // Looks at direct children only, so sliders nested deeper keep their style, as do sliders that
    // are not rotary.
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            if (isRotary (slider->getSliderStyle()) && slider->getSliderStyle() != style)
                slider->setSliderStyle (style);
}

juce::Component* OrnControlBindingBase::getActiveLayoutComponent()
{
    const juce::ScopedLock sl (processor.getCallbackLock());
    auto* editor = processor.getActiveEditor();

    if (editor == nullptr)
        return nullptr;

    for (auto* child : editor->getChildren())
        if (dynamic_cast<OrnScreenHost*> (child) != nullptr)
            return child;

    return editor->getNumChildComponents() > 0 ? editor->getChildComponent (0) : nullptr;
}

OrnScreenHost* OrnControlBindingBase::findOverlayHost()
{
    auto hasRoom = [] (OrnScreenHost* screen) { return screen != nullptr && screen->canHostOverlays(); };

    if (auto* active = dynamic_cast<OrnScreenHost*> (getActiveLayoutComponent()); hasRoom (active))
        return active;

    OrnScreenHost* topmost = nullptr;

    // The walk goes on to the top, so the outermost screen wins. If that one has no room, screens
    // in between are not tried and the choice falls to this panel itself.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* screen = dynamic_cast<OrnScreenHost*> (parent))
            topmost = screen;

    if (hasRoom (topmost))
        return topmost;

    auto* self = dynamic_cast<OrnScreenHost*> (this);
    return hasRoom (self) ? self : nullptr;
}

void OrnControlBindingBase::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (backgroundDrawable != nullptr)
        backgroundDrawable->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

juce::String OrnControlBindingBase::parameterValueText (int parameter) const
{
    if (parameter == param::extSource)
        return processor.getExtSourceName();

    const int value = engine.getParameter (parameter);
    int numChoices = 0;
    const char* const* labels = engine.getParameterChoices (parameter, &numChoices);

    // With five choices, value 2 gives labels[2], while value 7 falls through and reads "7".
    if (labels != nullptr && value >= 0 && value < numChoices)
        return labels[value];

    return juce::String (value);
}

void OrnControlBindingBase::refreshParameterControls (int parameter)
{
    if (parameter == param::breathSmoothMode)
        updateBreathSmoothControls();

    const int v = engine.getParameter (parameter);
    auto* slider = findRegistered (parameterSliders, parameter);

    // While a control of the parameter is held, here or on a panel over this one, its thumb
    // waits for the player to let go, and then shows what the engine holds.
    if (isParameterHeld (parameter))
        deferParameterRefresh (parameter);
    else if (slider != nullptr)
        slider->setValue (v, juce::dontSendNotification);

    if (auto* led = findRegistered (parameterLeds, parameter))
        led->setValue ((float) v);

    if (auto* combo = findRegistered (parameterCombos, parameter))
    {
        combo->setSelectedId (v + 1, juce::dontSendNotification);

        if (parameter == param::extSource)
            combo->setText (processor.getExtSourceName(), juce::dontSendNotification);
    }

    if (auto* label = findRegistered (parameterLabels, parameter))
        label->setText (parameterValueText (parameter), juce::dontSendNotification);
}

void OrnControlBindingBase::refreshSettingControls (int setting)
{
    const float v = engine.getSystemSetting (setting);

    auto show = [this, setting, v] (juce::Slider* slider)
    {
        if (slider == nullptr)
            return;

        // A held slider is marked dirty again, so each tick retries until the player lets go.
        if (isHeld (*slider))
            settingDirty[(size_t) setting] = true;
        else
            slider->setValue (v, juce::dontSendNotification);
    };

    switch (setting)
    {
        case OrnEngine::outputLevel:         show (outputLevelSlider); break;
        case OrnEngine::breathSmoothingType: updateBreathSmoothControls(); break;
        case OrnEngine::transpose:           show (transposeSlider); break;
        case OrnEngine::vibratoDepth:        show (vibDepthSlider); break;
        case OrnEngine::glideDepth:          show (glideDepthSlider); break;
        default: break;
    }

    // The four slot sliders were served by the switch and are skipped here even if they are
    // registered too.
    for (int i = 0; i < settingSliders.size(); ++i)
        if (settingSliderIndices[i] == setting && settingSliders[i] != outputLevelSlider && settingSliders[i] != transposeSlider
            && settingSliders[i] != vibDepthSlider && settingSliders[i] != glideDepthSlider)
            show (settingSliders[i]);

    updateSettingDisplay (setting);
}

bool OrnControlBindingBase::isHeld (const juce::Component& control)
{
    // Under the player's finger the control already shows what the player chose; what the
    // engine reports meanwhile are the echoes of the drag's own earlier steps, coming back late.
    return control.isMouseButtonDown();
}

bool OrnControlBindingBase::isParameterHeld (int parameter) const
{
    auto* slider = findRegistered (parameterSliders, parameter);
    return slider != nullptr && isHeld (*slider);
}

void OrnControlBindingBase::deferParameterRefresh (int parameter)
{
    parameterDirty[(size_t) parameter] = true;
    parameterRefreshPending = true;
}

void OrnControlBindingBase::timerCallback()
{
    // Dispatching comes first so that the callbacks it raises mark their flags in time for the
    // drain of the same tick.
    dispatchEngineChanges();
    drainControls();
    refreshLibraryControls();
}

void OrnControlBindingBase::dispatchEngineChanges()
{
    engine.dispatchPendingChanges();
}

void OrnControlBindingBase::drainControls()
{
    // Reads and clears in one step, so that a request from another thread in between is not lost.
    if (knobStylesPending.exchange (false))
        updateKnobStyles();

    if (parameterRefreshPending)
    {
        // Cleared before the loop, because refreshing a held control sets it again through
        // deferParameterRefresh; clearing it afterwards would drop that retry. While the slider of
        // parameter 7 is held, both its dirty flag and this one go from true to false and back to
        // true on each tick.
        parameterRefreshPending = false;

        for (int i = 0; i < OrnEngine::numParameters; ++i)
        {
            if (! parameterDirty[(size_t) i])
                continue;

            parameterDirty[(size_t) i] = false;
            refreshParameterControls (i);
            parameterDrained (i);
        }
    }

    // The flag is cleared before the refresh, so a change that arrives meanwhile sets it again and
    // is shown on the next tick.
    for (int s = 0; s < OrnEngine::numSystemSettings; ++s)
        if (settingDirty[(size_t) s].exchange (false))
            refreshSettingControls (s);
}

void OrnControlBindingBase::refreshLibraryControls()
{
    if (auto* library = processor.getSoundFontLibrary())
    {
        const int revision = library->getRevision();

        // Polling the revision catches a library change that leaves the parameter's value alone
        // but may alter the source name on show.
        if (revision != lastSoundFontRevision)
        {
            lastSoundFontRevision = revision;
            refreshParameterControls (param::extSource);
        }
    }
}

//==============================================================================
void OrnControlBindingBase::parameterChanged (int parameter)
{
    if (parameter < 0 || parameter >= OrnEngine::numParameters)
        return;

    // Only marks the parameter, so many changes within one tick cost one refresh. These flags are
    // plain bools, so this must run on the message thread.
    parameterDirty[(size_t) parameter] = true;
    parameterRefreshPending = true;
}

void OrnControlBindingBase::parameterShown (int parameter)
{
    // Refreshes at once instead of waiting for the tick, though a held slider is still deferred.
    if (parameter >= 0)
        refreshParameterControls (parameter);
}

void OrnControlBindingBase::systemSettingChanged (int setting, float)
{
    if (setting < 0 || setting >= OrnEngine::numSystemSettings)
        return;

    // The value passed in is ignored; the refresh reads the engine's current one, which may be
    // newer.
    settingDirty[(size_t) setting] = true;

    // A restyle touches components: on the message thread at once, from any other thread at the
    // next tick.
    if (setting == OrnEngine::knobMode)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            updateKnobStyles();
        else
            knobStylesPending = true;
    }
}
