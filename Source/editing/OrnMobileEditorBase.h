#pragma once

#include "bxjuce/tutorial/BxTutorialController.h"
#include "bxjuce/tutorial/BxTutorialHost.h"
#include "editing/OrnControlBindingBase.h"
#include "editing/OrnFirstRunSchedule.h"
#include "extin/OrnExtInSelector.h"
#include "lookandfeel/OrnHorizontalSlierLookAndFeel.h"
#include "screenhost/OrnScreenHost.h"

#include <juce_audio_utils/juce_audio_utils.h>

class OrnRemoteTransferOverlay;

/** The common base of every editing screen: the landscape and portrait main screens and the
    desktop edit view.

    Over the control binding it inherits, the base fills the character display (program line,
    value lines and their 3 s timeout, the VALUE slider and steps), the meters, runs the buttons
    all screens share, owns the overlays (section editor, program list, settings page, EXT.IN
    selector, transfer progress, tutorial) and answers the tutorial as its host.

    Threads: as for the binding; program changes from the audio thread only set a flag that the
    timer acts on. */
class OrnMobileEditorBase : public OrnControlBindingBase,
                            public bxjuce::BxTutorialHost,
                            public OrnScreenHost
{
public:
    static constexpr int numSections = 8;
    static constexpr int valueDisplayMs = 3000;

    OrnMobileEditorBase (ORNAudioProcessor& processor, int sourcePage);
    ~OrnMobileEditorBase() override;

    //==============================================================================
    // What subclasses override.

    /** The screen's settings page and program list, owned by the caller; null without one. */
    virtual juce::Component* createSettingsComponent (ORNAudioProcessor&) { return nullptr; }
    virtual juce::Component* createProgramList (ORNAudioProcessor&, bool /*writeMode*/) { return nullptr; }

    /** Rewrites the value display's setting line when it shows setting s. */
    void updateSettingDisplay (int setting) override;

    /** Also the display's value line while it shows the parameter. */
    void refreshParameterControls (int parameter) override;

    /** Also the VALUE slider, the EXT.IN selector's knobs and the open section editor. */
    bool isParameterHeld (int parameter) const override;

    /** Where section editors and the EXT.IN selector appear, in this screen's coordinates. */
    virtual juce::Rectangle<int> getOverlayArea();
    bool canHostOverlays() override;

    virtual std::unique_ptr<juce::Component> createExtInSelector();

    virtual void bringOverlaysToFront();

    /** Creates the section editor of a section (0 VCO ... 7 METER) on a source page. */
    virtual std::unique_ptr<OrnControlBindingBase> createSectionEditor (int section, int page);

    //==============================================================================
    // Edits: the VALUE slider and the screens' shared buttons, then the bound controls.

    void handleSliderChange (juce::Slider* slider) override;
    void handleButtonClick (juce::Button* button) override;

    /** The VALUE slider was touched: the engine's selected item shows on the display and the
        slider again (its line, range and value), so that the drag that follows edits what
        VALUE - and + step. Returns the parameter it edits; -1 for a setting or nothing. */
    int touchValueSlider();

    //==============================================================================
    // Set-up and state.

    void finishControlSetup() override;
    void updateVersionLabel();
    void updateKnobStyles() override;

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

    static juce::String sectionTutorialName (int section);

    OrnControlBindingBase* getSectionEditor() const noexcept { return sectionEditor.get(); }
    juce::Component* getProgramList() const noexcept { return programList.get(); }
    juce::Component* getSettingsComponent() const noexcept { return settingsComponent.get(); }
    juce::Component* getExtInSelector() const noexcept { return extInSelector.get(); }
    int getCurrentSection() const noexcept { return currentSection; }
    int getValueDisplayMode() const noexcept { return valueDisplayMode; }

    /** The character display's program line: "005*NAME" while the edit buffer differs from the
        stored program, "005:NAME" otherwise. */
    juce::String buildProgramLine() const;
    juce::String parameterLine (int parameter) const;
    juce::String settingLine (int setting) const;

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

    void parameterShown (int parameter) override;
    void currentProgramChanged() override;
    void systemSettingShown (int setting) override;
    void remoteConnected() override;
    void remoteDisconnected() override;

protected:
    /** Called by the main screens on their first layout: the first-run tour begins once the
        screen shows on a screen (400 ms after), and ends as its close button would end it when
        the screen is hidden, taken off the screen or deleted while it runs. */
    void scheduleFirstRunTutorial();

    /** The source lamps follow their output levels. */
    void parameterDrained (int parameter) override;

    // Given child slots, as the binding's.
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
    juce::Slider* breathSmoothTypeSwitch = nullptr;
    juce::Button* sendButton = nullptr;
    juce::Button* receiveButton = nullptr;

    juce::MidiKeyboardState baseKeyboardState;

    OrnHorizontalSlierLookAndFeel valueSliderLookAndFeel;

    int currentSection = -1;

private:
    juce::Rectangle<int> getBufferSizeHighlight();
    void refreshMeters();
    void startTransfer (bool send);
    void applyValueSliderRange (bool sameItem);

    std::unique_ptr<OrnControlBindingBase> sectionEditor;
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

    std::unique_ptr<OrnRemoteTransferOverlay> transferOverlay;
    std::unique_ptr<juce::Component> extInSelector;
    OrnExtInSelector* extInSelectorInterface = nullptr;
    bool keyboardWasVisible = false;

    int cpuLabelCountdownMs = 0;
    int placeNavigationDepth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMobileEditorBase)
};
