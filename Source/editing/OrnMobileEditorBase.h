#pragma once

#include "ORNAudioProcessor.h"
#include "OrnCore.h"
#include "OrnManagerListener.h"
#include "bxjuce/tutorial/BxTutorialController.h"
#include "bxjuce/tutorial/BxTutorialHost.h"
#include "bxjuce/widgets/BxLed.h"
#include "extin/OrnExtInSelector.h"
#include "lookandfeel/OrnHorizontalSlierLookAndFeel.h"
#include "lookandfeel/OrnLookAndFeelLcdCombo.h"
#include "lookandfeel/OrnThreeStateSwitchLookAndFeel.h"
#include "editing/OrnFirstRunSchedule.h"
#include "screenhost/OrnScreenHost.h"
#include "sections/OrnKnob.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>

class OrnRemoteTransferOverlay;

/** The common base of every editing screen: the landscape and portrait main screens, the
    desktop edit view and the section editors.

    A subclass creates its widgets, registers the bound ones, fills the child slots the base must
    know, calls finishControlSetup and starts the 30 ms timer. From then on the base keeps every
    registered control in step with the engine, turns control edits into host-parameter or
    system-setting changes (host, MIDI queue, remote, value display), runs the buttons all
    screens share, owns the overlays (section editor, program list, settings page, EXT.IN
    selector, transfer progress, tutorial) and answers the tutorial as its host.

    Threads: everything runs on the message thread, except the listener callbacks the engine
    raises from the audio or MIDI thread (system settings, program changes); those only set
    atomic flags that the timer acts on. */
class OrnMobileEditorBase : public juce::Component,
                            public juce::Timer,
                            public OrnManagerListener,
                            public OrnKnobListener,
                            public bxjuce::BxTutorialHost,
                            public OrnScreenHost
{
public:
    static constexpr int numSections = 8;
    static constexpr int timerIntervalMs = 30;
    static constexpr int valueDisplayMs = 3000;

    OrnMobileEditorBase (ORNAudioProcessor& processor, int sourcePage);
    ~OrnMobileEditorBase() override;

    //==============================================================================
    // What subclasses override.

    /** The screen's settings page and program list, owned by the caller; null without one. */
    virtual juce::Component* createSettingsComponent (ORNAudioProcessor&) { return nullptr; }
    virtual juce::Component* createProgramList (ORNAudioProcessor&, bool /*writeMode*/) { return nullptr; }

    /** The art drawn behind the screen's controls; none by default. */
    virtual std::unique_ptr<juce::Drawable> getBackgroundImage() { return {}; }

    /** Rewrites the value display's setting line when it shows setting s. */
    virtual void updateSettingDisplay (int setting);

    virtual void setSourcePage (int page) { sourcePage = page; }

    /** Brings every registered control of one parameter in step with the engine. */
    virtual void refreshParameterControls (int parameter);

    /** Where section editors and the EXT.IN selector appear, in this screen's coordinates. */
    virtual juce::Rectangle<int> getOverlayArea();

    virtual std::unique_ptr<juce::Component> createExtInSelector();

    virtual void bringOverlaysToFront();

    /** Creates the section editor of a section (0 VCO ... 7 METER) on a source page. */
    virtual std::unique_ptr<OrnMobileEditorBase> createSectionEditor (int section, int page);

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

    void handleSliderChange (juce::Slider* slider);
    void handleComboChange (juce::ComboBox* combo);
    void handleButtonClick (juce::Button* button);

    /** The one road by which a screen changes a program parameter: the host parameter (which
        writes the engine), the NRPN echo and remote SysEx, then the value display. */
    void setParameterFromControl (int parameter, int value);

    /** A system-setting edit: the engine, the echo, then the value display. */
    void setSystemSettingFromControl (int setting, float value);

    void knobTouched (OrnKnob* knob) override;

    /** The VALUE slider was touched: the engine's selected item shows on the display and the
        slider again (its line, range and value), so that the drag that follows edits what
        VALUE - and + step. Returns the parameter it edits; -1 for a setting or nothing. */
    int touchValueSlider();

    /** Host change gestures around a drag of a control named by its parameter index. */
    void beginGestureFor (const juce::Component& control);
    void endGestureFor (const juce::Component& control);

    //==============================================================================
    // Set-up and state.

    void finishControlSetup();
    void updateVersionLabel();
    void updateBreathSmoothControls();
    void updateKnobStyles();

    juce::Component* getActiveLayoutComponent();

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    //==============================================================================
    // Buttons and overlays.

    void openSectionEditor (int section);
    void setCurrentSection (const juce::String& name);
    void showProgramList (bool show, bool writeMode) override;
    void showSettings (bool show) override;
    bool setExtInSelectorVisible (bool show) override;
    void closeExtInSelector();
    bool isExtInSelectorOpen() const noexcept override { return extInSelector != nullptr; }
    void stepValueDown();
    void stepValueUp();
    void layoutOverlays();
    OrnMobileEditorBase* findOverlayHost();

    static juce::String sectionTutorialName (int section);

    OrnMobileEditorBase* getSectionEditor() const noexcept { return sectionEditor.get(); }
    juce::Component* getProgramList() const noexcept { return programList.get(); }
    juce::Component* getSettingsComponent() const noexcept { return settingsComponent.get(); }
    juce::Component* getExtInSelector() const noexcept { return extInSelector.get(); }
    int getCurrentSection() const noexcept { return currentSection; }
    int getSourcePage() const noexcept { return sourcePage; }
    int getValueDisplayMode() const noexcept { return valueDisplayMode; }
    ORNAudioProcessor& getProcessor() noexcept { return processor; }

    /** The character display's program line: "005*NAME" while the edit buffer differs from the
        stored program, "005:NAME" otherwise. */
    juce::String buildProgramLine() const;
    juce::String parameterLine (int parameter) const;
    juce::String settingLine (int setting) const;
    juce::String parameterValueText (int parameter) const;

    //==============================================================================
    // Tutorial.

    juce::Component* getTutorialComponent() override { return this; }
    juce::String getTutorialLayout() override { return "desktop"; }
    juce::Rectangle<int> getTutorialDesignBounds (const juce::String& layoutKey) override;
    juce::String getTutorialLanguage() override;
    bool isStandaloneHost() override;
    void applyTutorialProgram (const bxjuce::BxTutorialProgram& program) override;
    void restoreProgramAfterTutorial() override;
    bool isTutorialProgramActive() override;
    juce::String getCurrentPlace() override;
    void showTutorialPage (const juce::String& page) override;
    void goToPlace (const juce::String& place) override;
    juce::Rectangle<int> getTargetHighlightBounds (const juce::String& stepId) override;
    juce::Rectangle<int> getTargetCardBounds (const juce::String& stepId) override;
    bool hasLiveTarget (const juce::String& stepId) override;
    void tutorialStepShown() override;

    /** Starts the first-run tour of this screen's layout unless the player has seen it. */
    void startFirstRunTutorial();
    juce::String loadTutorialScript (const juce::String& name, const juce::File& file);
    static juce::File getTutorialFolder();
    void sendTutorialEvent (const juce::String& event) override;
    bool isTutorialActionAllowed (const juce::String& event) override;
    void updateSettingsTabsForTutorial();
    bxjuce::BxTutorialController* getTutorial() const noexcept { return tutorial.get(); }

    //==============================================================================
    // Listener callbacks.

    void parameterChanged (int parameter) override;
    void parameterShown (int parameter) override;
    void currentProgramChanged() override;
    void systemSettingChanged (int setting, float value) override;
    void systemSettingShown (int setting) override;
    void remoteConnected() override;
    void remoteDisconnected() override;

protected:
    /** Called by the main screens on their first layout: the first-run tour begins once the
        screen shows on a screen (400 ms after), and ends as its close button would end it when
        the screen is hidden, taken off the screen or deleted while it runs. */
    void scheduleFirstRunTutorial();

    // Given child slots: the subclass creates the widgets and points these at them; every use
    // tests for null.
    juce::Component* breathSmoothCover = nullptr;
    juce::Array<bxjuce::BxLed*> sectionLeds;
    juce::Button* inertButton = nullptr;
    juce::Label* versionLabel = nullptr;
    juce::Label* lcdLabel = nullptr;
    bxjuce::BxLed* breathMeter = nullptr;
    bxjuce::BxLed* glideMeter = nullptr;
    bxjuce::BxLed* bendMeter = nullptr;
    bxjuce::BxLed* vibratoMeter = nullptr;
    bxjuce::BxLed* source1OutLed = nullptr;
    bxjuce::BxLed* source2OutLed = nullptr;
    bxjuce::BxLed* cpuMeter = nullptr;
    juce::Label* cpuLabel = nullptr;
    bxjuce::BxLed* source1Led = nullptr;
    bxjuce::BxLed* source2Led = nullptr;
    juce::Button* source1Button = nullptr;
    juce::Button* source2Button = nullptr;
    juce::Button* programListButton = nullptr;
    juce::Button* programDownButton = nullptr;
    juce::Button* programUpButton = nullptr;
    juce::Button* writeButton = nullptr;
    juce::Button* keyboardButton = nullptr;
    juce::Button* settingsButton = nullptr;
    juce::Component* keyboardPanel = nullptr;
    std::array<juce::Button*, numSections> sectionButtons {};
    juce::Component* overlayAreaPlaceholder = nullptr;
    juce::Slider* valueSlider = nullptr;
    juce::Button* valueDownButton = nullptr;
    juce::Button* valueUpButton = nullptr;
    juce::Slider* outputLevelSlider = nullptr;
    juce::Slider* transposeSlider = nullptr;
    juce::Slider* vibDepthSlider = nullptr;
    juce::Slider* glideDepthSlider = nullptr;
    juce::Slider* breathSmoothTypeSwitch = nullptr;
    std::array<juce::Component*, 6> initiallyHiddenChildren {};
    juce::Button* sendButton = nullptr;
    juce::Button* receiveButton = nullptr;

    ORNAudioProcessor& processor;
    OrnEngine& engine;
    OrnCore* core = nullptr;

    juce::MidiKeyboardState baseKeyboardState;

    OrnLookAndFeelLcdCombo lcdComboLookAndFeel;
    OrnHorizontalSlierLookAndFeel valueSliderLookAndFeel;
    OrnThreeStateSwitchLookAndFeel threeStateSwitchLookAndFeel;

    int sourcePage = 0;
    int currentSection = -1;

    /** What paint fills before the art: black for the screens, the frame colour for the
        section editors. */
    juce::Colour backgroundColour { juce::Colours::black };

private:
    void refreshSettingControls (int setting);
    juce::Rectangle<int> getBufferSizeHighlight();
    void refreshMeters();
    void startTransfer (bool send);
    void applyValueSliderRange (bool sameItem);
    static bool isHeld (const juce::Component& control);
    bool isParameterHeld (int parameter) const;
    void deferParameterRefresh (int parameter);
    int parseIndex (const juce::Component& c) const { return c.getName().isEmpty() ? -1 : c.getName().getIntValue(); }
    template <typename Widget>
    Widget* findRegistered (const juce::Array<Widget*>& list, int parameter) const;

    std::unique_ptr<OrnMobileEditorBase> sectionEditor;
    std::unique_ptr<juce::Component> settingsComponent;
    std::unique_ptr<juce::Component> programList;
    std::unique_ptr<bxjuce::BxTutorialController> tutorial;
    std::unique_ptr<OrnFirstRunSchedule> firstRunSchedule;
    // The running first-run tour's key and script id, which the player has seen once it ends.
    juce::String firstRunKey, firstRunId;
    void rememberFirstRunSeen();
    void endFirstRunTutorial();
    juce::String currentSectionName;
    bool programListWriteMode = false;

    bool programLineDirty = true;
    int valueDisplayMode = 0;
    int valueDisplayRemainingMs = 0;
    int shownParameter = -1, shownSetting = -1;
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

    std::unique_ptr<OrnRemoteTransferOverlay> transferOverlay;
    std::unique_ptr<juce::Component> extInSelector;
    OrnExtInSelector* extInSelectorInterface = nullptr;
    bool keyboardWasVisible = false;

    int cpuLabelCountdownMs = 0;
    int lastSoundFontRevision = -1;
    int placeNavigationDepth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileEditorBase)
};
