#pragma once

#include "ORNAudioProcessor.h"
#include "OrnManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class OrnCore;
class OrnScreenHost;
class OrnRemoteTransferOverlay;
class OrnSoundFontCopyFlow;
class OrnRaspiAudioSettingsLSComponent;

/** The common base of every settings screen: the tab shells, their pages and the desktop page.

    It holds one slot for every control any settings screen can show. A concrete screen creates
    and places its controls, stores them into the slots (a missing control stays null and every
    step skips it) and calls initialiseControls last. From then on the base binds the slots to
    the engine's system settings, fills the choice lists, runs the buttons and combos and keeps
    the controls in step with the engine.

    Threads: everything runs on the message thread, except the listener callbacks, which the
    engine raises on whatever thread changed a setting (the audio thread for NRPN input, the MIDI
    input thread for the remote). Off the message thread those only record the change in atomics;
    the controls follow on the message thread within one timer tick. They never wait for the
    message thread, so an audio callback is never held up by a busy screen. */
class OrnSettingsComponentBase : public juce::Component,
                                 public OrnManagerListener,
                                 private juce::Timer
{
public:
    enum Slot
    {
        breathCcCombo, glideCcCombo, vibratoCcCombo,
        remoteHeadingLabel, remoteNoteLabel, remoteDeviceLabel, remoteDeviceCombo, sendAllButton, receiveAllButton,
        pitchBendAsVibratoToggle, receiveProgramChangeToggle, bluetoothMidiButton, audioDeviceButton,
        tuningSlider, transposeSlider, vibDepthSlider, analogSlider, noiseSlider,
        resetProgramsButton, resetMidiButton, resetSettingsButton,
        knobRotaryButton, knobLinearButton,
        accuracyMediumButton, accuracyHighButton, accuracyMaxButton,
        smoothingZelButton, smoothingLpfButton, smoothingLinearButton, smoothingTimeSlider,
        saveLocationCombo, signOutButton,
        testHeadingLabel, apfFreqLabel, apfResoLabel, apfGainLabel, bpfFreqLabel, bpfBandLabel, bpfGainLabel,
        apfFreqSlider, apfResoSlider, apfGainSlider, bpfFreqSlider, bpfBandSlider, bpfGainSlider,
        vibReturnLabel, vibSmoothingLabel, vibReturnSlider, vibSmoothingSlider,
        bypassExciterToggle, bypassDoublingToggle, bypassDelayToggle, bypassReverbToggle,
        uiModeLabel, uiSizeLabel, uiModeCombo, uiSizeCombo,
        pageArea, titleLabel, closeButton,
        midiTab, audioTab, tuningTab, uiTab, resetTab, cloudTab, miscTab, testTab,
        numSlots,
        noSlot = -1
    };

    /** The 97 controller choices: "00:BANK" ... "95:PHASER", then "AFT TOUCH" (channel pressure). */
    static juce::StringArray getControllerNames();

    /** The save locations in value order: "Local", "iCloud", "Google Drive", "OneDrive". */
    static const char* const saveLocationNames[ORNAudioProcessor::numSaveLocations];

    /** The title over the reason when the switch to local storage copies nothing. */
    static constexpr const char* copySkippedTitle = "SoundFonts not copied";

    /** What a RESET ALL PROGRAMS that cannot be saved names in its alert. */
    static constexpr const char* factoryProgramsWhat = "The factory programs";

    /** The UI SIZE factors, item index 0 "TINY" to 4 "HUGE". */
    static constexpr float uiSizeFactors[5] { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f };

    explicit OrnSettingsComponentBase (ORNAudioProcessor& processor);
    ~OrnSettingsComponentBase() override;

    /** Used by the close button instead of asking the enclosing screen to hide the settings. */
    std::function<void()> onClose;

    juce::Component* getSlot (Slot s) const noexcept { return s >= 0 && s < numSlots ? slots[(size_t) s] : nullptr; }
    template <typename Widget>
    Widget* get (Slot s) const noexcept { return dynamic_cast<Widget*> (getSlot (s)); }

    void handleButtonClick (juce::Button* button);
    void handleComboBoxChange (juce::ComboBox* combo);
    void handleSliderChange (juce::Slider* slider);

    void setAccuracy (int n);
    void refreshAllControls();
    void fillControllerChoices();
    void refreshRemoteDevices();
    void setReducedMode (bool shouldBeReduced);
    bool isReducedMode() const noexcept { return reducedMode; }

    /** True in the standalone program (a standalone holder exists). */
    static bool isStandaloneProgram();

    OrnSettingsComponentBase* findRootSettingsComponent();
    OrnScreenHost* findEditor();

    //==============================================================================
    // Pages (only screens with the tab slot open them).

    void showMidiPage();
    void showTuningPage();
    void showTestPage();
    void showUiPage();
    void showMiscPage();
    void showCloudPage();
    void showResetPage();
    void showAudioPage();
    void setCurrentPage (const juce::String& key);
    void notifyCurrentPageClosed();
    juce::Component* getCurrentPage() const noexcept { return currentPage.get(); }
    const juce::String& getCurrentPageKey() const noexcept { return currentPageKey; }

    void showStandaloneAudioPage (bool show);
    void closeStandaloneAudioPage();
    OrnRaspiAudioSettingsLSComponent* getStandaloneAudioPage() const noexcept { return standaloneAudioPage.get(); }

    void copySoundFontsToStorage (int destination, int previousIndex);
    bool isStorageCopyRunning() const noexcept;

    //==============================================================================
    void systemSettingChanged (int index, float value) override;
    void remoteDeviceRejected() override;
    void remoteConnected() override;
    void remoteDisconnected() override;
    void midiDevicesChanged() override;

protected:
    /** Slots are filled by the concrete screen before initialiseControls. */
    void setSlot (Slot s, juce::Component* c) noexcept { if (s >= 0 && s < numSlots) slots[(size_t) s] = c; }
    void initialiseControls();

    /** Pages that follow the engine register at the end of their constructor and unregister
        first thing in their destructor. */
    void listenToEngine();
    void stopListeningToEngine();

    /** The screen the settings sit on: the enclosing editor screen, else the processor editor's
        current layout. */
    juce::Component* findEditorScreen();

    ORNAudioProcessor& processor;
    OrnCore* core = nullptr;

private:
    void timerCallback() override;
    void applySettingToControls (int index, float value);
    void applySetting (int index, float value);
    void applyControllerChoice (int index, juce::ComboBox& combo);
    void confirmResetPrograms();
    void resetMidi();
    void resetSettings();
    void chooseSaveLocation (int index);
    void chooseRemoteDevice (int index);
    void startTransfer (bool send);
    void fillUiModeCombo();
    void fillUiSizeCombo();
    void fillSaveLocationCombo();
    void selectSaveLocationItem (int index);
    void disableSignOut();
    void switchToLocalStorage();
    /** The settings file after a change the player made here; a failure is said at once. */
    void saveSystemSettings();
    void saveState();

    template <typename Page>
    void openPage (Slot tab, const char* title, const char* key);
    void placePage (std::unique_ptr<juce::Component> page, const char* title);
    void showHeading (const char* title);
    void lightTabOfShownPage();

    std::array<juce::Component*, (size_t) numSlots> slots {};

    std::unique_ptr<OrnRaspiAudioSettingsLSComponent> standaloneAudioPage;
    juce::StringArray remoteDeviceIds;
    std::unique_ptr<juce::Component> currentPage;
    std::unique_ptr<OrnRemoteTransferOverlay> transferOverlay;
    bool reducedMode = false;
    bool listening = false;
    juce::String currentPageKey;
    const char* currentPageTitle = nullptr;   // the heading of the page in the page area
    Slot currentPageTab = noSlot;             // the tab of the page in the page area
    std::unique_ptr<OrnSoundFontCopyFlow> soundFontCopy;

    // Written by the engine's callbacks on any thread, read on the message thread.
    std::array<std::atomic<float>, OrnEngine::numSystemSettings> pendingValues {};
    std::array<std::atomic<bool>, OrnEngine::numSystemSettings> pendingSettings {};
    std::atomic<bool> anySettingPending { false };
    std::atomic<bool> remoteRefreshPending { false };
    std::atomic<bool> remoteRejectedPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnSettingsComponentBase)
};
