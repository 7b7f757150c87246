#pragma once

#include "ORNAudioProcessor.h"
#include "OrnCore.h"
#include "OrnManagerListener.h"
#include "bxjuce/widgets/BxLed.h"
#include "lookandfeel/OrnLookAndFeelLcdCombo.h"
#include "lookandfeel/OrnThreeStateSwitchLookAndFeel.h"
#include "sections/OrnKnob.h"

#include <array>
#include <atomic>

class OrnScreenHost;

/** A panel of controls bound to program parameters and system settings: the common base of the
    section editors and of the screens.

    A subclass creates its widgets, registers the bound ones, fills the setting slots it has,
    calls finishControlSetup and starts the 30 ms timer. From then on the base keeps every
    registered control in step with the engine and turns control edits into host-parameter or
    system-setting changes (host, MIDI queue, remote, value display).

    Threads: everything runs on the message thread, except the listener callbacks the engine
    raises from the audio or MIDI thread (system settings); those only set atomic flags that the
    timer acts on. */
class OrnControlBindingBase : public juce::Component,
                              public juce::Timer,
                              public OrnManagerListener,
                              public OrnKnobListener
{
public:
    static constexpr int timerIntervalMs = 30;

    OrnControlBindingBase (ORNAudioProcessor& processor, int sourcePage);
    ~OrnControlBindingBase() override;

    /** The art drawn behind the panel's controls; none by default. */
    virtual std::unique_ptr<juce::Drawable> getBackgroundImage() { return {}; }

    /** Rewrites the value display's setting line when it shows setting s; a panel without a
        display has nothing to rewrite. */
    virtual void updateSettingDisplay (int /*setting*/) {}

    virtual void setSourcePage (int page) { sourcePage = page; }

    /** Brings every registered control of one parameter in step with the engine. */
    virtual void refreshParameterControls (int parameter);

    /** Whether the player holds a control of the parameter, here or on a panel over this one. */
    virtual bool isParameterHeld (int parameter) const;

    //==============================================================================
    // Control registry.

    void registerParameterSlider (OrnKnob* slider, int parameter);
    void registerSettingSlider (OrnKnob* slider, int setting);
    void registerParameterCombo (juce::ComboBox* combo, int parameter);
    void registerParameterButton (juce::Button* button, int parameter);
    void registerParameterLed (bxjuce::BxLed* led, int parameter);
    void registerParameterLabel (juce::Label* label, int parameter);

    //==============================================================================
    // Edits.

    virtual void handleSliderChange (juce::Slider* slider);
    void handleComboChange (juce::ComboBox* combo);
    virtual void handleButtonClick (juce::Button* button);

    /** The one road by which a panel changes a program parameter: the host parameter (which
        writes the engine), the NRPN echo and remote SysEx, then the value display. */
    void setParameterFromControl (int parameter, int value);

    /** A system-setting edit: the engine, the echo, then the value display. */
    void setSystemSettingFromControl (int setting, float value);

    void knobTouched (OrnKnob* knob) override;

    /** Host change gestures around a drag of a control named by its parameter index. */
    void beginGestureFor (const juce::Component& control);
    void endGestureFor (const juce::Component& control);

    //==============================================================================
    // Set-up and state.

    virtual void finishControlSetup();
    void updateBreathSmoothControls();
    virtual void updateKnobStyles();

    /** The screen the editor shell shows, or its first child. */
    juce::Component* getActiveLayoutComponent();

    /** The screen that shows the EXT.IN selector for this panel's EXT SRC combo: the one the
        editor shows, else the outermost around this panel, else this panel itself; null when
        none of them has room for it. */
    OrnScreenHost* findOverlayHost();

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    int getSourcePage() const noexcept { return sourcePage; }
    ORNAudioProcessor& getProcessor() noexcept { return processor; }

    juce::String parameterValueText (int parameter) const;

    //==============================================================================
    // Listener callbacks.

    void parameterChanged (int parameter) override;
    void parameterShown (int parameter) override;
    void systemSettingChanged (int setting, float value) override;

protected:
    /** The timer's steps, for a subclass that runs more around them. */
    void dispatchEngineChanges();
    void drainControls();
    void refreshLibraryControls();

    /** Called by the drain after the controls of a changed parameter were refreshed. */
    virtual void parameterDrained (int /*parameter*/) {}

    static bool isHeld (const juce::Component& control);
    int parseIndex (const juce::Component& c) const { return c.getName().isEmpty() ? -1 : c.getName().getIntValue(); }

    // Given child slots: the subclass creates the widgets and points these at them; every use
    // tests for null.
    juce::Component* breathSmoothCover = nullptr;
    juce::Slider* outputLevelSlider = nullptr;
    juce::Slider* transposeSlider = nullptr;
    juce::Slider* vibDepthSlider = nullptr;
    juce::Slider* glideDepthSlider = nullptr;
    std::array<juce::Component*, 6> initiallyHiddenChildren {};

    ORNAudioProcessor& processor;
    OrnEngine& engine;
    OrnCore* core = nullptr;

    OrnLookAndFeelLcdCombo lcdComboLookAndFeel;
    OrnThreeStateSwitchLookAndFeel threeStateSwitchLookAndFeel;

    int sourcePage = 0;

    /** What paint fills before the art: black for the screens, the frame colour for the
        section editors. */
    juce::Colour backgroundColour { juce::Colours::black };

private:
    void refreshSettingControls (int setting);
    void deferParameterRefresh (int parameter);
    template <typename Widget>
    Widget* findRegistered (const juce::Array<Widget*>& list, int parameter) const;

    bool parameterRefreshPending = true;
    std::array<bool, OrnEngine::numParameters> parameterDirty {};
    // Set by the engine from whichever thread changed the setting.
    std::array<std::atomic<bool>, OrnEngine::numSystemSettings> settingDirty {};
    std::atomic<bool> knobStylesPending { false };

    juce::Array<OrnKnob*> parameterSliders, settingSliders;
    juce::Array<int> settingSliderIndices;
    juce::Array<juce::ComboBox*> parameterCombos;
    juce::Array<juce::Label*> parameterLabels;
    juce::Array<bxjuce::BxLed*> parameterLeds;
    juce::Array<juce::Button*> parameterButtons;

    std::unique_ptr<juce::Drawable> backgroundDrawable;
    int lastSoundFontRevision = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnControlBindingBase)
};
