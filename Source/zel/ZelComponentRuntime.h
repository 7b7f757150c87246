#pragma once

#include "ProgramRecord.h"
#include "screens/OrnOverlaySlot.h"
#include "PanelBackend.h"
#include "zel/ZelComponent.h"
#include "zel/ZelPageOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class OrnEngine;
class OrnMobileLSSettingsComponent;
class OrnProgramListLS;
class ZelPanelState;

/** Brings a ZelComponent to life: binds its buttons, keys, knobs and sliders to the panel
    record and the engine, writes the display line and the cursor, drives the LEDs, shows
    short hints for knob moves and starts the tape flows, on a 10 ms timer. For a panel whose
    owner sets no display or settings callback it shows its own small program list and settings
    pages over the panel. It is also the record's back-end: the panel's values reach the engine
    through the host parameters, inside change gestures, as host automation would.

    Message thread only. Destroying it releases every panel button, so nothing stays held. */
class ZelComponent::Runtime : public juce::Timer,
                              public juce::MouseListener,
                              public ork::zel::PanelBackend
{
public:
    class SettingsOverlay;
    class ProgramOverlay;

    Runtime (ZelComponent&, ORNAudioProcessor&);
    ~Runtime() override;

    void timerCallback() override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Writes the display, the cursor, the knob positions and the LEDs. */
    void refresh();
    void showHint (const juce::String& label, const juce::String& value, bool sticky);

    /** Open the landscape settings shell or program list over the whole panel, or bring the
        open one to the front with the keyboard focus. Their own close buttons end them. */
    void showSettingsOverlay();
    void showProgramOverlay();
    SettingsOverlay* getSettingsOverlay() const noexcept { return settingsOverlay.get(); }
    ProgramOverlay* getProgramOverlay() const noexcept { return programOverlay.get(); }

    /** The computer key state of a panel button, as the component polls it. */
    bool isKeyDown (int button) const noexcept { return keyDown[(size_t) button]; }
    void setKeyDown (int button, bool down);
    void releaseKeys();

    /** Sets a program parameter as the host would, inside a change gesture; nothing when it
        already holds the value. */
    void writeHostParameter (int parameter, int value);

    /** The program parameter that a panel value index drives. */
    static int parameterForPanelIndex (int panelIndex) noexcept;
    static ZelPanelProgram programToPanel (const ProgramRecord&);

    //==============================================================================
    int getCurrentProgram() override;
    int64_t getReloadCounter() override;
    ZelPanelProgram getEditProgram() override;
    ZelPanelProgram getStoredProgram() override;
    bool getParameterRange (int panelIndex, int& minimum, int& maximum) override;
    void applyPanelProgram (const ZelPanelProgram&) override;
    void selectProgram (int index) override;
    bool isMemoryProtected() override;
    bool hasSecondBank() override { return true; }
    bool writeIsLatching() override { return true; }
    bool usesEngineTranspose() override { return true; }
    int getTranspose() override;
    bool midiPageIsProgramChangeOnly() override { return true; }
    bool isProgramChangeEnabled() override;
    void setProgramChangeEnabled (bool) override;
    bool hasTapeMenu() override { return true; }
    void restartAnalogWarmUp() override;
    void startTapeExport() override;
    void startTapeImport() override;
    bool storeProgram (int index) override;
    void setTranspose (bool on, int semitones) override;

private:
    class TapeFiles;

    void bindButtons();
    void bindSettingKnob (juce::Slider&, int setting, const juce::String& hintLabel);
    void bindInputKnob (juce::Slider&);
    void buttonStateChanged (int button);
    /** Pressed with the mouse, not only shown pressed while the mouse comes up. */
    bool isHeldByMouse (int button);
    void valueSliderMoved();
    void startTape (bool exporting);
    void refreshLeds (double now);
    bool isHintShowing (double now) const;
    static juce::String settingHintValue (int setting, double value);
    static double nowMs();

    ZelComponent& component;
    ORNAudioProcessor& processor;
    OrnEngine& engine;
    ZelPanelState& model;
    bxjuce::BxCharacterLcd& lcd;

    OrnOverlaySlot<SettingsOverlay> settingsOverlay;
    std::unique_ptr<TapeFiles> tapeFiles;
    OrnOverlaySlot<ProgramOverlay> programOverlay;

    juce::String hintText;
    bool hintSticky = false;
    double hintUntilMs = 0.0;

    std::vector<std::pair<juce::Slider*, int>> settingKnobs;
    juce::Slider* inputKnob = nullptr;
    std::array<bool, ZelComponent::numButtons> keyDown {};

    bool transposeBlinking = false, writeBlinking = false;
    double transposeBlinkStartMs = 0.0, writeBlinkStartMs = 0.0;
    double lastTickMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (Runtime)
};

/** The panel's own settings: the landscape settings shell, whose close button ends the overlay. */
class ZelComponent::Runtime::SettingsOverlay final : public ZelPageOverlay
{
public:
    SettingsOverlay (ORNAudioProcessor&, std::function<void()> requestClose);
    OrnMobileLSSettingsComponent& getPage() const noexcept;
};

/** The panel's own program list: the landscape list in browse mode, which ends the overlay when
    it closes. */
class ZelComponent::Runtime::ProgramOverlay final : public ZelPageOverlay
{
public:
    ProgramOverlay (ORNAudioProcessor&, std::function<void()> requestClose);
    OrnProgramListLS& getPage() const noexcept;
};
