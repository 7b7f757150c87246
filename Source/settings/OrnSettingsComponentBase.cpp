/*
 * Carries the shared behaviour of the settings shells and pages: player edits go to the engine,
 * and engine values come back to the controls. An edit enters through a handle method, which
 * compares the control with the slots and calls applySetting(). An engine change enters through
 * systemSettingChanged(), which updates the controls at once on the message thread or leaves the
 * value in atomics for the timer. The class also opens pages, reports them to the tutorial and
 * runs resets, storage changes and transfers. Engine traffic starts with listenToEngine(), and the
 * destructor stops it before it frees anything.
 */
#include "OrnSettingsComponentBase.h"

#include "OrnBankChange.h"
#include "OrnBxFlowAlerts.h"
#include "OrnCore.h"
#include "OrnEditorLayout.h"
#include "OrnMobileAudioSettingsComponent.h"
#include "OrnMobileIcloudSettingsComponent.h"
#include "OrnMobileMidiSettingsComponent.h"
#include "OrnMobileRemoteSettingsComponent.h"
#include "OrnMobileResetSettingsComponent.h"
#include "OrnMobileTestSettingsComponent.h"
#include "OrnMobileTuningSettingsComponent.h"
#include "OrnMobileUISettingsComponent.h"
#include "OrnRaspiAudioSettingsLSComponent.h"
#include "OrnRemoteTransferOverlay.h"
#include "OrnSoundFontCopyFlow.h"
#include "OrnSoundFontLibrary.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "screenhost/OrnScreenHost.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <iostream>

namespace
{
using Base = OrnSettingsComponentBase;

// Links a control to the engine setting it shows. The tables are read in both directions: from
// control to setting when the player edits, and from setting to control when the engine reports a
// value.
struct SettingBinding
{
    // A shell or page may lack this control; getSlot() then gives null and the binding is skipped.
    Base::Slot slot;
    int setting;
};

// Sliders and on/off toggles that show one setting each, in the order the edits test them.
constexpr SettingBinding sliderBindings[] = {
    { Base::apfFreqSlider, 9 }, { Base::apfResoSlider, 10 }, { Base::apfGainSlider, 11 },
    { Base::smoothingTimeSlider, 8 }, { Base::bpfFreqSlider, 12 }, { Base::bpfBandSlider, 13 },
    { Base::bpfGainSlider, 14 }, { Base::tuningSlider, 1 }, { Base::transposeSlider, 16 },
    { Base::vibDepthSlider, 24 }, { Base::noiseSlider, 29 }, { Base::analogSlider, 28 },
    { Base::vibReturnSlider, 21 }, { Base::vibSmoothingSlider, 22 }
};

// An edit stores 1 or 0, but on the way back any value other than 0 shows as on.
constexpr SettingBinding toggleBindings[] = {
    { Base::pitchBendAsVibratoToggle, 23 }, { Base::receiveProgramChangeToggle, 5 },
    { Base::bypassExciterToggle, 17 }, { Base::bypassDoublingToggle, 18 },
    { Base::bypassDelayToggle, 19 }, { Base::bypassReverbToggle, 20 }
};

// In these drop-downs the item index is the stored value itself, so item 7 means controller 7.
// fillControllerChoices() also relies on the numbers 2, 3 and 4 to pick the getter for the current
// choice.
constexpr SettingBinding controllerBindings[] = {
    { Base::breathCcCombo, 2 }, { Base::glideCcCombo, 3 }, { Base::vibratoCcCombo, 4 }
};

// What this product keeps hidden: built, bound and kept up to date, never shown.
constexpr Base::Slot hiddenSlots[] = {
    Base::uiModeLabel, Base::uiModeCombo, Base::uiSizeLabel, Base::uiSizeCombo, Base::testHeadingLabel,
    Base::apfFreqLabel, Base::apfResoLabel, Base::apfGainLabel, Base::bpfFreqLabel, Base::bpfBandLabel,
    Base::bpfGainLabel, Base::apfFreqSlider, Base::apfResoSlider, Base::apfGainSlider, Base::bpfFreqSlider,
    Base::bpfBandSlider, Base::bpfGainSlider, Base::vibReturnLabel, Base::vibReturnSlider,
    Base::vibSmoothingLabel, Base::vibSmoothingSlider, Base::bluetoothMidiButton, Base::remoteHeadingLabel,
    Base::remoteNoteLabel, Base::remoteDeviceLabel, Base::remoteDeviceCombo, Base::sendAllButton,
    Base::receiveAllButton, Base::signOutButton, Base::miscTab
};

// setReducedMode() hides this group again; its members are also in hiddenSlots.
constexpr Base::Slot remoteSlots[] = {
    Base::remoteHeadingLabel, Base::remoteNoteLabel, Base::remoteDeviceLabel, Base::remoteDeviceCombo,
    Base::sendAllButton, Base::receiveAllButton
};

// Gives a name to one controller number, which is also the index of its entry in the list from
// getControllerNames().
struct ControllerName
{
    int number;
    const char* name;
};

// Named controller numbers; the others show their number alone.
constexpr ControllerName controllerNames[] = {
    { 0, "BANK" }, { 1, "MODULATION" }, { 2, "BREATH" }, { 4, "FOOT" }, { 5, "PORTA TIME" },
    { 6, "DATA ENTRY" }, { 7, "VOLUME" }, { 8, "BALANCE" }, { 10, "PAN" }, { 11, "EXPRESSION" },
    { 12, "EFFECT 1" }, { 13, "EFFECT 2" }, { 16, "GENERAL 1" }, { 17, "GENERAL 2" }, { 18, "GENERAL 3" },
    { 19, "GENERAL 4" }, { 64, "SUSTAIN" }, { 65, "PORTAMENTO" }, { 66, "SOSTENUTO" }, { 67, "SOFT" },
    { 68, "LEGATO" }, { 69, "HOLD 2" }, { 70, "SOUND VAR" }, { 71, "RESONANCE" }, { 72, "RELEASE" },
    { 73, "ATTACK" }, { 74, "CUTOFF" }, { 80, "GENERAL 5" }, { 81, "GENERAL 6" }, { 82, "GENERAL 7" },
    { 83, "GENERAL 8" }, { 84, "PORTA CTRL" }, { 91, "REVERB" }, { 92, "TREMOLO" }, { 93, "CHORUS" },
    { 94, "CELESTE" }, { 95, "PHASER" }
};

// Compares without a tolerance. A slider at 440.1 differs from the float 440.1f widened to double,
// so the slider is then set again, which does no harm to the engine because no notification goes
// out.
bool differs (double a, double b) { return ! juce::exactlyEqual (a, b); }
} // namespace

// The index is the storage location number the processor keeps, and the drop-down's item id is
// that index plus 1. The order must therefore stay as it is.
const char* const OrnSettingsComponentBase::saveLocationNames[ORNAudioProcessor::numSaveLocations] = {
    "Local", "iCloud", "Google Drive", "OneDrive"
};

// Returns 97 entries: "00" to "95" for the controllers and "AFT TOUCH" at index 96. Named numbers
// get their name appended, so 7 gives "07:VOLUME" while 3 stays "03".
juce::StringArray OrnSettingsComponentBase::getControllerNames()
{
    juce::StringArray names;

    for (int i = 0; i < 96; ++i)
        names.add (juce::String (i).paddedLeft ('0', 2));

    // The names replace entries in place, so a number in the table must stay below 96 or the index
    // of the last entry would no longer be 96.
    for (const auto& [number, name] : controllerNames)
        names.set (number, names[number] + ":" + name);

    names.add ("AFT TOUCH");
    return names;
}

//==============================================================================
OrnSettingsComponentBase::OrnSettingsComponentBase (ORNAudioProcessor& p)
    : processor (p),
      core (dynamic_cast<OrnCore*> (p.getEngine().getModule (0)))
{
}

OrnSettingsComponentBase::~OrnSettingsComponentBase()
{
    // Comes first so that neither the timer nor the engine calls into a component that is being
    // taken apart.
    stopListeningToEngine();

    // Cancelled before the settings are kept, so that a copy still under way is stopped first. The
    // flow itself is freed further down.
    if (soundFontCopy != nullptr)
        soundFontCopy->cancel();

    // The settings are kept before the standalone holder writes the plug-in state.
    processor.keepSystemSettings();

    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->savePluginState();

    // These go while the members they may refer to are still alive. The audio page is a child of
    // the editor's screen but is owned here, so it has to be freed here as well.
    soundFontCopy.reset();
    transferOverlay.reset();
    currentPage.reset();
    standaloneAudioPage.reset();
    onClose = nullptr;
}

// The standalone holder exists in the standalone program alone, so its presence is the test.
bool OrnSettingsComponentBase::isStandaloneProgram()
{
    return juce::StandalonePluginHolder::getInstance() != nullptr;
}

// May be called repeatedly: the flag prevents a second registration. The timer runs every 30 ms
// and delivers what other threads left in the pending flags.
void OrnSettingsComponentBase::listenToEngine()
{
    if (listening)
        return;

    processor.getEngine().addListener (this);
    listening = true;
    startTimer (30);
}

// Undoes listenToEngine() and does nothing if it was not called, so the destructor can call it in
// either case.
void OrnSettingsComponentBase::stopListeningToEngine()
{
    if (! listening)
        return;

    stopTimer();
    processor.getEngine().removeListener (this);
    listening = false;
}

void OrnSettingsComponentBase::saveState()
{
    ORNAudioProcessor::saveStateIfStandalone();
}

//==============================================================================
void OrnSettingsComponentBase::initialiseControls()
{
    // A slot that this shell or page did not build gives null and is passed over, which lets one
    // list serve them all.
    for (auto s : hiddenSlots)
        if (auto* c = getSlot (s))
            c->setVisible (false);

    // Outside the standalone program the button stays visible but greyed, because there is no
    // device manager of the program's own to show.
    if (auto* b = getSlot (audioDeviceButton))
    {
        b->setVisible (true);
        b->setEnabled (isStandaloneProgram());
    }

    // Opens the first page directly and not through a tab click, so no tutorial event is sent for
    // it. Without a MIDI tab, as on a page, the call does nothing.
    showMidiPage();
    fillControllerChoices();
    fillUiModeCombo();
    fillUiSizeCombo();
    // Has to follow the filling of the controller drop-downs, since it selects items in them by
    // index.
    refreshAllControls();

    if (isStandaloneProgram())
    {
        refreshRemoteDevices();
    }
    else
    {
        // A plug-in cannot choose a remote device here: the note tells the player so, and the
        // device drop-down is disabled.
        if (auto* note = get<juce::Label> (remoteNoteLabel))
            note->setText (juce::translate ("This is only available in standalone app."), juce::dontSendNotification);

        if (auto* combo = getSlot (remoteDeviceCombo))
            combo->setEnabled (false);
    }

    fillSaveLocationCombo();

    if (auto* b = getSlot (signOutButton))
    {
        b->setVisible (false);
        // Locations 2 and 3 are the cloud services other than iCloud; for local storage and iCloud
        // there is nothing to sign out of.
        b->setEnabled (processor.getStorageLocation() >= 2);
    }
}

// Feeds the current engine values through the listener callback, so a refresh and a live change
// take the same path. On the message thread the controls are up to date when this returns; from
// another thread the timer delivers the values.
void OrnSettingsComponentBase::refreshAllControls()
{
    auto& engine = processor.getEngine();

    for (int i = 0; i < OrnEngine::numSystemSettings; ++i)
        systemSettingChanged (i, engine.getSystemSetting (i));
}

void OrnSettingsComponentBase::fillControllerChoices()
{
    const auto names = getControllerNames();

    for (const auto& [slot, setting] : controllerBindings)
    {
        auto* combo = get<juce::ComboBox> (slot);

        if (combo == nullptr)
            continue;

        // Clearing also drops the selection, so the current choice is selected again below.
        combo->clear (juce::sendNotificationAsync);

        // Item ids start at 1 because a JUCE drop-down uses id 0 for "nothing selected".
        for (int i = 0; i < names.size(); ++i)
            combo->addItem (names[i], i + 1);

        int current = 0;

        // Without the core module the first item is shown until refreshAllControls() brings in the
        // setting's value.
        if (core != nullptr)
            current = setting == 2 ? core->getBreathController() : setting == 3 ? core->getGlideController() : core->getVibratoController();

        combo->setSelectedItemIndex (current, juce::dontSendNotification);
    }
}

// Swaps the TEST tab for the MISC tab. It has to run after initialiseControls(), which hides the
// MISC tab. Passing false stores the flag and leaves the controls as they are; it does not bring
// back what an earlier true has hidden.
void OrnSettingsComponentBase::setReducedMode (bool shouldBeReduced)
{
    reducedMode = shouldBeReduced;

    if (! shouldBeReduced)
        return;

    if (auto* tab = getSlot (miscTab)) tab->setVisible (true);
    if (auto* tab = getSlot (testTab)) tab->setVisible (false);

    for (auto s : remoteSlots)
        if (auto* c = getSlot (s))
            c->setVisible (false);
}

// Climbs while the direct parent is itself a settings component. From a page inside a shell this
// gives the shell, so an alert opened on the result belongs to the whole settings screen and not
// to the page area.
OrnSettingsComponentBase* OrnSettingsComponentBase::findRootSettingsComponent()
{
    OrnSettingsComponentBase* root = this;

    while (auto* parent = dynamic_cast<OrnSettingsComponentBase*> (root->getParentComponent()))
        root = parent;

    return root;
}

// Prefers the host this component sits in. Failing that, it asks for the active editor's current
// layout, which may give null.
OrnScreenHost* OrnSettingsComponentBase::findEditor()
{
    if (auto* host = findParentComponentOfClass<OrnScreenHost>())
        return host;

    return dynamic_cast<OrnScreenHost*> (findEditorScreen());
}

// Finds the same screen as findEditor() but returns it as a component, so that the audio page and
// the transfer overlay can be placed on it. The editor fallback serves a settings component that
// has no host above it; null means there is no screen at all.
juce::Component* OrnSettingsComponentBase::findEditorScreen()
{
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (dynamic_cast<OrnScreenHost*> (parent) != nullptr)
            return parent;

    if (auto* editor = dynamic_cast<OrnEditorLayout*> (processor.getActiveEditor()))
        return editor->getActiveLayoutComponent();

    return nullptr;
}

//==============================================================================
// Edits

void OrnSettingsComponentBase::applySetting (int index, float value)
{
    auto& engine = processor.getEngine();

    {
        // The edit lock covers the write alone. Its block ends before the setting is sent on, so
        // the lock is not held during the send.
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.setSystemSetting (index, value);
    }

    processor.sendSystemSetting (index);
}

void OrnSettingsComponentBase::handleSliderChange (juce::Slider* slider)
{
    if (slider == nullptr)
        return;

    // A missing slot gives null and cannot equal the slider, which was checked above. The search
    // ends at the first match, and a slider outside the table is ignored.
    for (const auto& [slot, setting] : sliderBindings)
        if (getSlot (slot) == slider)
            return applySetting (setting, (float) slider->getValue());
}

void OrnSettingsComponentBase::applyControllerChoice (int index, juce::ComboBox& combo)
{
    const int item = combo.getSelectedItemIndex();

    // A negative index means nothing is selected, as after the list was cleared, and must not
    // reach the engine as a controller number.
    if (item < 0)
        return;

    // The engine's setter turns a number outside 0..96 into the setting's default and writes
    // the controller byte of the voice.
    applySetting (index, (float) item);
}

void OrnSettingsComponentBase::handleComboBoxChange (juce::ComboBox* combo)
{
    if (combo == nullptr)
        return;

    // The controller drop-downs are tested first, since they share one rule. The others each give
    // their index a meaning of their own.
    for (const auto& [slot, setting] : controllerBindings)
        if (getSlot (slot) == combo)
            return applyControllerChoice (setting, *combo);

    const int index = combo->getSelectedItemIndex();

    if (combo == getSlot (remoteDeviceCombo))
        return chooseRemoteDevice (index);

    if (combo == getSlot (saveLocationCombo))
        return chooseSaveLocation (index);

    auto* editor = processor.getActiveEditor();

    if (combo == getSlot (uiModeCombo))
    {
        // The index is the layout number: 0 desktop, 1 landscape, 2 portrait, in the order
        // fillUiModeCombo() adds the items.
        if (auto* layout = dynamic_cast<OrnEditorLayout*> (editor); index >= 0 && layout != nullptr)
            layout->setLayout (index, true);
        return;
    }

    if (combo == getSlot (uiSizeCombo))
    {
        // The first child is the unscaled screen, and its size is what the factor multiplies. With
        // a factor of 1.5, a screen of 320 x 568 would give an editor of 480 x 852. The position
        // of the editor is kept.
        auto* screen = dynamic_cast<OrnEditorLayout*> (editor) != nullptr ? editor->getChildComponent (0) : nullptr;

        if (screen != nullptr && index >= 0 && index < 5)
            editor->setBounds (editor->getX(), editor->getY(), (int) (uiSizeFactors[index] * (float) screen->getWidth()),
                               (int) (uiSizeFactors[index] * (float) screen->getHeight()));
    }
}

// Compares the button with one slot after another and returns at the first match. A button that
// matches none is ignored, so a page can handle its own buttons first and still pass them on, as
// the accuracy page does.
void OrnSettingsComponentBase::handleButtonClick (juce::Button* button)
{
    if (button == nullptr)
        return;

    const std::pair<Slot, void (OrnSettingsComponentBase::*)()> tabs[] = {
        { tuningTab, &OrnSettingsComponentBase::showTuningPage }, { uiTab, &OrnSettingsComponentBase::showUiPage },
        { resetTab, &OrnSettingsComponentBase::showResetPage }, { cloudTab, &OrnSettingsComponentBase::showCloudPage },
        { miscTab, &OrnSettingsComponentBase::showMiscPage }
    };
    // Runs parallel to tabs: entry i is the tutorial key of tab i, so both lists must keep the
    // same order.
    const char* const tabKeys[] = { "tuning", "ui", "reset", "cloud", "misc" };

    if (button == getSlot (midiTab))
    {
        // The key is set before the page opens. The page then finds it already in place, and the
        // closing and opening events go out once.
        setCurrentPage ("midi");
        return showMidiPage();
    }

    // The audio page reports itself to the tutorial, because the tutorial may refuse to open it.
    if (button == getSlot (audioTab))
        return showAudioPage();

    for (size_t i = 0; i < std::size (tabs); ++i)
    {
        if (button == getSlot (tabs[i].first))
        {
            setCurrentPage (tabKeys[i]);
            return (this->*tabs[i].second)();
        }
    }

    // The test page has no tutorial key, so no event is sent for it.
    if (button == getSlot (testTab))
        return showTestPage();

    if (button == getSlot (closeButton))
    {
        // Sent while this component still sits in its host, since the callback below may remove
        // it.
        notifyCurrentPageClosed();

        if (onClose)
        {
            // A copy is called because the callback may delete this component, and the member with
            // it.
            auto callback = onClose;
            callback();
        }
        else if (auto* screen = dynamic_cast<OrnScreenHost*> (getParentComponent()))
        {
            screen->showSettings (false);
        }
        return;
    }

    if (button == getSlot (audioDeviceButton))
    {
        if (isStandaloneProgram())
            showStandaloneAudioPage (true);
        return;
    }

    // The three buttons form one choice. Each writes its own number into the same setting, and
    // applySettingToControls() later turns the other two off.
    const std::pair<Slot, float> smoothing[] = { { smoothingZelButton, 2.0f }, { smoothingLpfButton, 0.0f },
                                                  { smoothingLinearButton, 1.0f } };
    for (const auto& [slot, value] : smoothing)
        if (button == getSlot (slot))
            return applySetting (OrnEngine::breathSmoothingType, value);

    // The button's own toggle state is read, so the click must already have flipped it.
    for (const auto& [slot, setting] : toggleBindings)
        if (button == getSlot (slot))
            return applySetting (setting, button->getToggleState() ? 1.0f : 0.0f);

    if (button == getSlot (knobLinearButton)) return applySetting (OrnEngine::knobMode, 1.0f);
    if (button == getSlot (knobRotaryButton)) return applySetting (OrnEngine::knobMode, 0.0f);

    auto* root = findRootSettingsComponent();
    // The answer to an alert comes after this method has returned. The safe pointer turns null if
    // the settings are closed in the meantime, and the answer is then dropped.
    const juce::Component::SafePointer<OrnSettingsComponentBase> safe (this);

    // The programs are guarded by two questions: a yes here leads to confirmResetPrograms(), which
    // asks again before anything changes.
    if (button == getSlot (resetProgramsButton))
    {
        bxjuce::showConfirmAlert (root, juce::translate ("Confirmation"),
                                  juce::translate ("Are you ok to restore all factory preset programs?"),
                                  [safe] (int answer) { if (safe != nullptr && answer == 1) safe->confirmResetPrograms(); });
        return;
    }

    if (button == getSlot (resetMidiButton))
    {
        bxjuce::showConfirmAlert (root, juce::translate ("Confirmation"),
                                  juce::translate ("Are you ok to reset all MIDI control settings?"),
                                  [safe] (int answer) { if (safe != nullptr && answer == 1) safe->resetMidi(); });
        return;
    }

    if (button == getSlot (resetSettingsButton))
    {
        bxjuce::showConfirmAlert (root, juce::translate ("Confirmation"), juce::translate ("Are you ok to reset all settings?"),
                                  [safe] (int answer) { if (safe != nullptr && answer == 1) safe->resetSettings(); });
        return;
    }

    if (button == getSlot (sendAllButton))    return startTransfer (true);
    if (button == getSlot (receiveAllButton)) return startTransfer (false);
}

// Values outside 0 to 2 are brought to the nearest end: 5 is stored as 2, and -1 as 0.
void OrnSettingsComponentBase::setAccuracy (int n)
{
    applySetting (OrnEngine::oversampling, (float) juce::jlimit (0, 2, n));
}

//==============================================================================
// Resets

void OrnSettingsComponentBase::confirmResetPrograms()
{
    // Taken anew for the second question, which is again answered after this method has returned.
    const juce::Component::SafePointer<OrnSettingsComponentBase> safe (this);

    bxjuce::showConfirmAlert (findRootSettingsComponent(), juce::translate ("CONFIRMATION"),
                              juce::translate ("ARE YOU REALLY OK TO RESTORE ALL FACTORY PRESET PROGRAMS?"),
                              [safe] (int answer)
    {
        if (safe == nullptr || answer != 1)
            return;

        auto& p = safe->processor;
        OrnBxFlowAlerts alerts (*safe);

        // The factory bank would replace the programs behind the tutorial's back.
        if (OrnBankChange::refusedWhileProtected (p.getEngine(), alerts))
            return;

        auto* library = p.getSoundFontLibrary();
        // The assignments are noted before the factory bank is loaded and before they are cleared,
        // because the undo step below needs the old ones. Without a library the text stays empty
        // and is not used.
        const auto oldAssignments = library != nullptr ? library->assignmentsWithEditToJson() : juce::String();

        // The function handed over here restores the SoundFont assignments, so that programs and
        // assignments go back together if the change is undone.
        OrnBankChange change (p.getEngine(), [library, oldAssignments]
        {
            if (library != nullptr)
                library->restoreAssignmentsWithEdit (oldAssignments);
        });

        // If the factory bank cannot be loaded, this ends before the assignments are cleared and
        // before anything is saved.
        if (! p.getUserBank().loadFactoryBank())
            return;

        // Factory programs come without the user's SoundFont choices: an assignment left on a
        // slot would otherwise travel with the restored program into the saved bank.
        if (library != nullptr)
            library->clearAssignments();

        // A reset that the bank file does not take is put back: the player's programs stay
        // what the next start will load.
        const bool saved = change.save (p.getUserBank(), alerts, factoryProgramsWhat);
        // The processor hears of both outcomes, but the standalone state is saved only when the
        // bank file was.
        p.bankSaveFinished (saved);

        if (saved)
            safe->saveState();
    });
}

void OrnSettingsComponentBase::resetMidi()
{
    {
        // The block ends the lock before the controls are refreshed and the state is written, so
        // other users of the engine do not wait for either.
        auto& engine = processor.getEngine();
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.resetControllerAssignments();
    }

    refreshAllControls();
    saveState();
}

void OrnSettingsComponentBase::resetSettings()
{
    {
        auto& engine = processor.getEngine();
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());

        // One lock spans the whole loop, so code that takes the same lock cannot see some settings
        // reset and others not. Controls are refreshed once at the end, from the values the engine
        // then holds.
        for (int i = 0; i < OrnEngine::numSystemSettings; ++i)
            engine.setSystemSetting (i, OrnEngine::getSystemSettingDefault (i));
    }

    refreshAllControls();
    saveState();
}

//==============================================================================
// Save location

void OrnSettingsComponentBase::fillSaveLocationCombo()
{
    auto* combo = get<juce::ComboBox> (saveLocationCombo);

    if (combo == nullptr)
        return;

    combo->clear (juce::dontSendNotification);

    for (int i = 0; i < ORNAudioProcessor::numSaveLocations; ++i)
    {
        combo->addItem (saveLocationNames[i], i + 1);

        // setItemEnabled() takes an item id, not an index: id 2 is iCloud. Together with ids 3 and
        // 4 below, this leaves Local as the one item that can be picked here.
        if (i == 1)
            combo->setItemEnabled (2, false);
    }

    // Selecting by code works on a disabled item too, so the drop-down can show a location the
    // player could not pick at the moment.
    selectSaveLocationItem (processor.getStorageLocation());
    combo->setItemEnabled (3, false);
    combo->setItemEnabled (4, false);
}

// Sends no notification. Putting the old choice back after a cancel or a failure would otherwise
// start chooseSaveLocation() again.
void OrnSettingsComponentBase::selectSaveLocationItem (int index)
{
    if (auto* combo = get<juce::ComboBox> (saveLocationCombo))
        combo->setSelectedItemIndex (index, juce::dontSendNotification);
}

void OrnSettingsComponentBase::disableSignOut()
{
    if (auto* b = getSlot (signOutButton))
        b->setEnabled (false);
}

// Decides what a new location needs before it takes effect. From iCloud to local, the SoundFonts
// are copied first if possible. Towards iCloud the player is asked whether to overwrite or reload,
// and other locations are stored directly. The processor's location still holds the old value at
// this point, which is what a cancelled choice goes back to.
void OrnSettingsComponentBase::chooseSaveLocation (int index)
{
    if (index < 0)
        return;

    const int previous = processor.getStorageLocation();

    if (index == 0)
    {
        // The way back to local storage is never closed: without a cloud folder to copy
        // from, the copy is skipped and the player is told why.
        if (previous == 1 && processor.getSoundFontLibrary() != nullptr && OrnSoundFontLibrary::isCloudFolderAvailable())
            return copySoundFontsToStorage (0, 1);

        switchToLocalStorage();

        // The alert belongs to the way back from iCloud without a copy. Coming from another
        // location, nothing was skipped.
        if (previous == 1)
            bxjuce::showMessageAlert (findRootSettingsComponent(), juce::translate (copySkippedTitle),
                                      juce::translate (OrnSoundFontLibrary::sourceUnavailableMessage));
        return;
    }

    if (index == 1)
    {
        // Choosing iCloud again asks no question; the location and the settings are just stored
        // once more.
        if (previous == 1)
        {
            processor.setStorageLocation (1);
            saveSystemSettings();
            return;
        }

        const juce::Component::SafePointer<OrnSettingsComponentBase> safe (this);

        bxjuce::showYesNoCancelAlert (findRootSettingsComponent(), juce::translate ("Confirmation"),
                                      juce::translate ("Do you want to overwirte presets file on iCloud?\n\n\"Yes\" to overwrite presets on iCloud.\n\"No\" to reload presets from iCloud."),
                                      [safe, previous] (int answer)
        {
            if (safe == nullptr)
                return;

            auto& p = safe->processor;

            // Answer 1 overwrites. From local storage this goes through the SoundFont copy, whose
            // callback makes the switch and saves the bank.
            if (answer == 1 && previous == 0)
                return safe->copySoundFontsToStorage (1, 0);

            // Reached by a reload from any location, or by an overwrite from location 2 or 3,
            // where no SoundFonts are copied. The location is switched before the bank is loaded
            // or saved, so that the bank call works with the new location.
            if (answer == 1 || answer == 2)
            {
                p.setIcloudSyncEnabled (true);
                p.setStorageLocation (1);

                if (answer != 1)
                    p.getUserBank().load (true);
                else if (const auto saved = p.getUserBank().save(); saved.failed())
                    bxjuce::showMessageAlert (safe->findRootSettingsComponent(), juce::translate ("Error"), saved.getErrorMessage());

                safe->saveSystemSettings();
                safe->disableSignOut();
                return;
            }

            // Any other answer changes nothing, so the drop-down returns to the location still in
            // use.
            safe->selectSaveLocationItem (previous);
        });
        return;
    }

    disableSignOut();
    processor.setStorageLocation (index);
    saveSystemSettings();
}

// The storage location is changed and cloud sync turned off before the settings are saved, so the
// saved settings hold both.
void OrnSettingsComponentBase::switchToLocalStorage()
{
    disableSignOut();
    processor.setStorageLocation (0);
    processor.setIcloudSyncEnabled (false);
    saveSystemSettings();
}

// A failed write is shown to the player, but the values in memory stay as they were set.
void OrnSettingsComponentBase::saveSystemSettings()
{
    if (const auto saved = processor.saveSystemSettings(); saved.failed())
        bxjuce::showMessageAlert (findRootSettingsComponent(), juce::translate ("Error"), saved.getErrorMessage());
}

bool OrnSettingsComponentBase::isStorageCopyRunning() const noexcept
{
    return soundFontCopy != nullptr && soundFontCopy->isRunning();
}

// Copies the SoundFonts to the destination (0 local, 1 iCloud) and shows an alert with progress
// and a cancel button. The location is changed by the callback given to the flow, not here, so
// previousIndex is needed to put the drop-down back if the copy does not succeed.
void OrnSettingsComponentBase::copySoundFontsToStorage (int destination, int previousIndex)
{
    auto* combo = getSlot (saveLocationCombo);
    auto* library = processor.getSoundFontLibrary();

    if (combo == nullptr || library == nullptr)
        return;

    // One copy at a time: a second request is turned down and the drop-down shows the old location
    // again.
    if (isStorageCopyRunning())
        return selectSaveLocationItem (previousIndex);

    // The flow is built at the first copy and used again for later ones. Its callback therefore
    // takes the destination as an argument and keeps nothing that belongs to a single copy. It
    // refers to the processor directly but to this component through a safe pointer.
    if (soundFontCopy == nullptr)
        soundFontCopy = std::make_unique<OrnSoundFontCopyFlow> (OrnSoundFontCopyFlow::Context::of (*library, [&p = processor, owner = juce::Component::SafePointer<OrnSettingsComponentBase> (this)] (int to)
        {
            p.setIcloudSyncEnabled (to == 1);
            p.setStorageLocation (to);

            // Only the way to iCloud writes the bank there. On the way back to local storage the
            // callback changes the location and leaves the bank file alone.
            if (to == 1)
                if (const auto saved = p.getUserBank().save(); saved.failed() && owner != nullptr)
                    bxjuce::showMessageAlert (owner->findRootSettingsComponent(), juce::translate ("Error"), saved.getErrorMessage());

            if (owner != nullptr)
                owner->saveSystemSettings();
            else
                p.keepSystemSettings();
        }));

    const juce::Component::SafePointer<OrnSettingsComponentBase> safe (this);

    auto* alert = bxjuce::showCancelAlert (findRootSettingsComponent(), juce::translate ("Copying SoundFonts"),
                                           juce::translate (destination == 1 ? "Copying SoundFonts to iCloud..."
                                                                             : "Copying SoundFonts to Local storage..."),
                                           [safe, previousIndex] (int)
    {
        // The drop-down goes back only if the flow accepts the cancel. If it does not, the result
        // is left to the finished callback.
        if (safe != nullptr && safe->soundFontCopy->cancel())
            safe->selectSaveLocationItem (previousIndex);
    }, -1.0);

    // The alert and this component can each disappear while the copy runs, so the callbacks check
    // them separately.
    const juce::Component::SafePointer<bxjuce::BxAlertComponent> safeAlert (alert);
    // Stays disabled until the finished callback, so that the player cannot choose another
    // location during the copy.
    combo->setEnabled (false);

    auto progress = [safeAlert] (double fraction)
    {
        if (safeAlert != nullptr)
            safeAlert->setProgress (fraction);
    };

    auto finished = [safe, safeAlert, previousIndex] (const OrnSoundFontCopyFlow::Result& result)
    {
        // The progress alert is closed even when the settings have gone, so this comes before the
        // check on this component.
        if (safeAlert != nullptr)
            safeAlert->closeAsync();

        if (safe == nullptr)
            return;

        if (auto* c = safe->getSlot (saveLocationCombo))
            c->setEnabled (true);

        using Outcome = OrnSoundFontCopyFlow::Outcome;

        // After a successful copy the drop-down already shows the new location and needs no
        // change.
        if (result.outcome == Outcome::copied)
            return safe->disableSignOut();

        // A failure stays on screen until the player dismisses it; the save location stays.
        safe->selectSaveLocationItem (previousIndex);

        if (result.outcome == Outcome::failed)
            bxjuce::showMessageAlert (safe->findRootSettingsComponent(), juce::translate ("Copy failed"), result.message);
    };

    soundFontCopy->start (destination, progress, finished);
}

//==============================================================================
// Remote device and program transfer

void OrnSettingsComponentBase::refreshRemoteDevices()
{
    if (! isStandaloneProgram())
        return;

    const auto current = processor.getRemoteDevice();
    // The processor stores the text "None" for no device. Both transfer buttons depend on this
    // alone, whether or not the stored device is connected.
    const bool hasDevice = current != "None";

    if (auto* b = getSlot (sendAllButton)) b->setEnabled (hasDevice);
    if (auto* b = getSlot (receiveAllButton)) b->setEnabled (hasDevice);

    auto* combo = get<juce::ComboBox> (remoteDeviceCombo);

    if (combo == nullptr)
        return;

    const auto outputs = juce::MidiOutput::getAvailableDevices();
    remoteDeviceIds.clear();
    // The identifiers and the items are rebuilt together, because chooseRemoteDevice() finds a
    // device by its place in the list.
    combo->clear (juce::sendNotificationAsync);
    combo->addItem (juce::translate ("Do not use remote device"), 1);

    if (! hasDevice)
        combo->setSelectedId (1, juce::dontSendNotification);

    // Id 1 and index 0 are taken by "no device", so output i gets id i + 2 and index i + 1. The
    // second output (i = 1) has id 3 and index 2. If the stored device is not among the outputs,
    // no item is selected.
    for (int i = 0; i < outputs.size(); ++i)
    {
        remoteDeviceIds.add (outputs[i].identifier);
        combo->addItem (outputs[i].name, i + 2);

        if (outputs[i].identifier == current)
            combo->setSelectedId (i + 2, juce::dontSendNotification);
    }
}

void OrnSettingsComponentBase::chooseRemoteDevice (int index)
{
    if (! isStandaloneProgram())
        return;

    // An index past the list counts as no device, which keeps the lookup below in range.
    if (index - 1 >= remoteDeviceIds.size())
        return processor.setRemoteDevice ("None");

    // Item 0 is "no device", so the identifier stands one place earlier: index 2 reads entry 1. A
    // negative index also means no device.
    const juce::String device = index <= 0 ? juce::String ("None") : remoteDeviceIds[index - 1];
    std::cout << "Selected device = " << device << std::endl;
    processor.setRemoteDevice (device);
}

void OrnSettingsComponentBase::startTransfer (bool send)
{
    // The overlay is placed on the editor's screen, so without one no transfer starts.
    auto* screen = findEditorScreen();

    if (screen == nullptr)
        return;

    // Built at the first transfer and then kept, so later transfers in either direction use the
    // same overlay.
    if (transferOverlay == nullptr)
        transferOverlay = std::make_unique<OrnRemoteTransferOverlay> (OrnRemoteTransferFlow::Remote::of (processor.getRemoteLink()));

    using Direction = OrnRemoteTransferFlow::Direction;
    transferOverlay->start (*screen, *findRootSettingsComponent(), send ? Direction::send : Direction::receive, 1);
}

//==============================================================================
// User-interface mode and size

void OrnSettingsComponentBase::fillUiModeCombo()
{
    auto* combo = get<juce::ComboBox> (uiModeCombo);

    if (combo == nullptr)
        return;

    combo->clear (juce::dontSendNotification);
    // The order must match the layout numbers that handleComboBoxChange() passes to setLayout().
    combo->addItem ("DESKTOP", 1);
    combo->addItem ("LANDSCAPE", 2);
    combo->addItem ("PORTRAIT", 3);

    int index = 0;

    if (auto* editor = dynamic_cast<OrnEditorLayout*> (processor.getActiveEditor()))
    {
        const auto screen = editor->getScreen();
        // Anything that is neither landscape nor portrait shows as DESKTOP, and so does the case
        // without an editor.
        index = screen == OrnEditorLayout::Screen::landscape ? 1 : screen == OrnEditorLayout::Screen::portrait ? 2 : 0;
    }

    combo->setSelectedItemIndex (index, juce::dontSendNotification);
}

void OrnSettingsComponentBase::fillUiSizeCombo()
{
    auto* combo = get<juce::ComboBox> (uiSizeCombo);

    if (combo == nullptr)
        return;

    combo->clear (juce::dontSendNotification);
    const char* const names[] = { "TINY", "SMALL", "MEDIUM", "LARGE", "HUGE" };

    for (int i = 0; i < 5; ++i)
        combo->addItem (names[i], i + 1);

    auto* editor = processor.getActiveEditor();
    auto* screen = editor != nullptr ? editor->getChildComponent (0) : nullptr;

    // The width check prevents a division by zero; without a usable screen no size is selected.
    if (screen != nullptr && screen->getWidth() > 0)
    {
        const double r = (double) editor->getWidth() / (double) screen->getWidth();
        // Picks the nearest named size from the ratio of the editor to its unscaled screen, since
        // the player may have dragged the window to a size between two names. An editor 480 wide
        // over a screen 320 wide gives 1.5, which is HUGE; 360 over 320 gives exactly 1.125 and
        // still counts as MEDIUM.
        const int index = r <= 0.625 ? 0 : r <= 0.75 ? 1 : r <= 1.125 ? 2 : r <= 1.375 ? 3 : 4;
        combo->setSelectedItemIndex (index, juce::dontSendNotification);
    }

    combo->setEnabled (processor.wrapperType != juce::AudioProcessor::wrapperType_AudioUnitv3);
}

//==============================================================================
// Listener callbacks

void OrnSettingsComponentBase::systemSettingChanged (int index, float value)
{
    // The index is used on the pending arrays below, so one outside the range has to be dropped
    // here.
    if (index < 0 || index >= OrnEngine::numSystemSettings)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
        return applySettingToControls (index, value);

    // The order matters: value first, then its flag, then the common flag. The timer reads them
    // the other way round, so a flag it sees has its value already in place. Several changes
    // before one tick leave the latest value.
    pendingValues[(size_t) index].store (value);
    pendingSettings[(size_t) index].store (true);
    anySettingPending.store (true);
}

void OrnSettingsComponentBase::remoteDeviceRejected()
{
    // Off the message thread the flag waits for the next timer tick. On it, the timer's work is
    // done at once, so the alert is opened in one place for both cases.
    remoteRejectedPending.store (true);

    if (juce::MessageManager::existsAndIsCurrentThread())
        timerCallback();
}

// A new or lost connection is shown by reading the device list again, just as when the MIDI
// devices change.
void OrnSettingsComponentBase::remoteConnected()     { midiDevicesChanged(); }
void OrnSettingsComponentBase::remoteDisconnected()  { midiDevicesChanged(); }

void OrnSettingsComponentBase::midiDevicesChanged()
{
    remoteRefreshPending.store (true);

    if (juce::MessageManager::existsAndIsCurrentThread())
        timerCallback();
}

void OrnSettingsComponentBase::timerCallback()
{
    // Flags are cleared as they are read, before the value is used. A change that arrives during
    // the loop sets them again and is picked up at the next tick.
    if (anySettingPending.exchange (false))
        for (int i = 0; i < OrnEngine::numSystemSettings; ++i)
            if (pendingSettings[(size_t) i].exchange (false))
                applySettingToControls (i, pendingValues[(size_t) i].load());

    if (remoteRejectedPending.exchange (false))
    {
        bxjuce::showMessageAlert (findRootSettingsComponent(), juce::translate ("Error"),
                                  juce::translate ("The selected MIDI device is not ORK8810M."));

        if (auto* combo = get<juce::ComboBox> (remoteDeviceCombo))
            combo->setSelectedItemIndex (0, juce::dontSendNotification);
    }

    // Runs after the rejection, so if both are pending the drop-down ends on the device the
    // processor holds.
    if (remoteRefreshPending.exchange (false))
        refreshRemoteDevices();
}

void OrnSettingsComponentBase::applySettingToControls (int index, float value)
{
    // Shows one engine value on the controls bound to it. Nothing here sends a notification: a
    // shown value would otherwise come back as an edit and be written to the engine again.
    // Controls that this component did not build are skipped.
    for (const auto& [slot, setting] : controllerBindings)
        if (setting == index)
            if (auto* combo = get<juce::ComboBox> (slot))
                if (combo->getSelectedItemIndex() != (int) value)
                    combo->setSelectedItemIndex ((int) value, juce::dontSendNotification);

    for (const auto& [slot, setting] : sliderBindings)
        if (setting == index)
            if (auto* slider = get<juce::Slider> (slot))
                if (index == OrnEngine::noise || differs (slider->getValue(), value))
                    slider->setValue (value, juce::dontSendNotification);

    for (const auto& [slot, setting] : toggleBindings)
        if (setting == index)
            if (auto* toggle = get<juce::Button> (slot))
                if (const bool on = ! juce::exactlyEqual (value, 0.0f); toggle->getToggleState() != on)
                    toggle->setToggleState (on, juce::dontSendNotification);

    // Sets one button of a group, without notification, so the buttons of a choice are turned on
    // and off one by one from the same number.
    auto setOn = [this] (Slot s, bool on)
    {
        if (auto* b = get<juce::Button> (s))
            if (b->getToggleState() != on)
                b->setToggleState (on, juce::dontSendNotification);
    };

    const int n = (int) value;

    // The pair is updated together or not at all, and any number other than 0 counts as linear.
    if (index == OrnEngine::knobMode && getSlot (knobRotaryButton) != nullptr && getSlot (knobLinearButton) != nullptr)
    {
        setOn (knobRotaryButton, n == 0);
        setOn (knobLinearButton, n != 0);
    }

    if (index == OrnEngine::breathSmoothingType)
    {
        setOn (smoothingZelButton, n == 2);
        setOn (smoothingLpfButton, n == 0);
        setOn (smoothingLinearButton, n == 1);

        // The smoothing time is disabled and dimmed while type 2 (ZEL) is chosen; the other types
        // make it available again.
        if (auto* slider = getSlot (smoothingTimeSlider))
        {
            slider->setEnabled (n != 2);
            slider->setAlpha (n == 2 ? 0.4f : 1.0f);
        }
    }

    if (index == OrnEngine::oversampling && getSlot (accuracyMediumButton) != nullptr
        && getSlot (accuracyHighButton) != nullptr && getSlot (accuracyMaxButton) != nullptr)
    {
        // The ranges are open at both ends, so an out-of-range value still lights one button: -1
        // shows MEDIUM and 3 shows MAX.
        setOn (accuracyMediumButton, n <= 0);
        setOn (accuracyHighButton, n == 1);
        setOn (accuracyMaxButton, n > 1);
    }
}

//==============================================================================
// Pages

void OrnSettingsComponentBase::placePage (std::unique_ptr<juce::Component> page, const char* title)
{
    // Takes ownership of the page; the component tree holds a plain pointer to it.
    currentPage = std::move (page);
    addAndMakeVisible (*currentPage);

    // The page area is a placeholder that gives the position alone. The page keeps the size it
    // gave itself.
    if (auto* area = getSlot (pageArea))
        currentPage->setTopLeftPosition (area->getPosition());

    // The pointer is kept, not the text, so a title must be a string literal or live as long.
    // closeStandaloneAudioPage() uses it to bring the heading back.
    currentPageTitle = title;
    showHeading (title);
}

void OrnSettingsComponentBase::showHeading (const char* title)
{
    if (auto* label = get<juce::Label> (titleLabel))
        label->setText (juce::translate (title), juce::dontSendNotification);
}

void OrnSettingsComponentBase::lightTabOfShownPage()
{
    // The standalone audio page covers the shell while it is open; its tab is then the one on
    // show, and the page area's tab again once it closes.
    const auto shown = standaloneAudioPage != nullptr ? audioTab : currentPageTab;

    // At most one tab is lit. Tabs this shell lacks are passed over, and no notification is sent,
    // so lighting a tab does not open its page.
    for (auto tab : { midiTab, audioTab, tuningTab, uiTab, resetTab, cloudTab, miscTab, testTab })
        if (auto* button = get<juce::Button> (tab))
            button->setToggleState (tab == shown, juce::dontSendNotification);
}

// Shows a page of the given type unless one is already there, which then keeps its state. The tab
// must exist, so a component without that tab cannot open the page. A null key marks a page the
// tutorial does not know.
template <typename Page>
void OrnSettingsComponentBase::openPage (Slot tab, const char* title, const char* key)
{
    if (getSlot (tab) == nullptr)
        return;

    if (dynamic_cast<Page*> (currentPage.get()) == nullptr)
    {
        auto page = std::make_unique<Page> (processor);
        // The old page is destroyed before the new one is placed, so the two are not both children
        // of the shell.
        currentPage.reset();
        placePage (std::move (page), title);
        currentPageTab = tab;
        lightTabOfShownPage();
    }
    else if (key == nullptr)
    {
        return;
    }

    // A page without a key leaves the key of the page before it in place.
    if (key != nullptr)
        currentPageKey = key;
}

void OrnSettingsComponentBase::showMidiPage()   { openPage<OrnMobileMidiSettingsComponent> (midiTab, "MIDI", "midi"); }
void OrnSettingsComponentBase::showTuningPage() { openPage<OrnMobileTuningSettingsComponent> (tuningTab, "TUNING", "tuning"); }
// With a null key, a TEST page opened after TUNING leaves "tuning" as the current key, so that
// page's closing event is sent later, when a page with another key opens or the settings close.
void OrnSettingsComponentBase::showTestPage()   { openPage<OrnMobileTestSettingsComponent> (testTab, "TEST", nullptr); }
void OrnSettingsComponentBase::showUiPage()     { openPage<OrnMobileUISettingsComponent> (uiTab, "UI", "ui"); }
void OrnSettingsComponentBase::showMiscPage()   { openPage<OrnMobileRemoteSettingsComponent> (miscTab, "MISC", "misc"); }
void OrnSettingsComponentBase::showCloudPage()  { openPage<OrnMobileIcloudSettingsComponent> (cloudTab, "ICLOUD", "cloud"); }
void OrnSettingsComponentBase::showResetPage()  { openPage<OrnMobileResetSettingsComponent> (resetTab, "RESET", "reset"); }

void OrnSettingsComponentBase::showAudioPage()
{
    if (getSlot (audioTab) == nullptr)
        return;

    if (isStandaloneProgram())
    {
        showStandaloneAudioPage (true);

        // The call above may have been refused by the tutorial or found no screen, so the heading
        // changes only if the page is there.
        if (standaloneAudioPage != nullptr)
            showHeading ("AUDIO");
        return;
    }

    // Inside a host the audio page is an ordinary page in the page area. The tutorial event is
    // sent even if the page was already open.
    if (dynamic_cast<OrnMobileAudioSettingsComponent*> (currentPage.get()) == nullptr)
    {
        auto page = std::make_unique<OrnMobileAudioSettingsComponent> (processor);
        currentPage.reset();
        placePage (std::move (page), "AUDIO");
        currentPageTab = audioTab;
        lightTabOfShownPage();
    }

    setCurrentPage ("audio");
}

void OrnSettingsComponentBase::setCurrentPage (const juce::String& key)
{
    if (key.isEmpty())
        return;

    auto* editor = findParentComponentOfClass<OrnScreenHost>();

    // Moving from "midi" to "tuning" sends "midi.closed" and then "tuning.opened". Opening the
    // same key again sends just the opening event. The key is stored even without a host to
    // receive events.
    if (key != currentPageKey)
    {
        if (editor != nullptr && currentPageKey.isNotEmpty())
            editor->sendTutorialEvent (currentPageKey + ".closed");

        currentPageKey = key;
    }

    if (editor != nullptr)
        editor->sendTutorialEvent (key + ".opened");
}

// The key is cleared afterwards, so a second call sends nothing until another page has been
// opened.
void OrnSettingsComponentBase::notifyCurrentPageClosed()
{
    if (auto* editor = findParentComponentOfClass<OrnScreenHost>())
        if (currentPageKey.isNotEmpty())
            editor->sendTutorialEvent (currentPageKey + ".closed");

    currentPageKey.clear();
}

void OrnSettingsComponentBase::showStandaloneAudioPage (bool show)
{
    if (! show)
    {
        if (standaloneAudioPage != nullptr)
            closeStandaloneAudioPage();
        return;
    }

    // The tutorial may forbid this step, so it is asked before anything is built. Without an
    // editor there is no tutorial to ask.
    if (auto* editor = findEditor())
        if (! editor->isTutorialActionAllowed ("audio.opened"))
            return;

    if (standaloneAudioPage != nullptr)
        return;

    auto* screen = findEditorScreen();

    if (screen == nullptr)
        return;

    standaloneAudioPage = std::make_unique<OrnRaspiAudioSettingsLSComponent>();

    // The page calls back after its click has returned, and by then these settings may have been
    // deleted.
    const juce::Component::SafePointer<OrnSettingsComponentBase> safe (this);
    standaloneAudioPage->onClose = [safe]
    {
        if (safe != nullptr)
            safe->closeStandaloneAudioPage();
    };

    // The page becomes a child of the editor's screen and not of this shell, so it can cover the
    // whole screen. Ownership stays with this component.
    screen->addAndMakeVisible (*standaloneAudioPage);
    standaloneAudioPage->setBounds (screen->getLocalBounds());
    standaloneAudioPage->toFront (true);
    // Follows the creation of the page, because lightTabOfShownPage() lights the audio tab when
    // that pointer is set.
    lightTabOfShownPage();
    setCurrentPage ("audio");
}

void OrnSettingsComponentBase::closeStandaloneAudioPage()
{
    if (standaloneAudioPage == nullptr)
        return;

    // Detached from the screen first, then deleted. This runs from the posted callback, so the
    // page is not deleted inside its own click handler.
    if (auto* parent = standaloneAudioPage->getParentComponent())
        parent->removeChildComponent (standaloneAudioPage.get());

    standaloneAudioPage.reset();
    // Sends "audio.closed" and leaves the key empty. The page underneath gets no new opening
    // event, although it is on show again.
    notifyCurrentPageClosed();

    // The page that the audio page covered is the one on show again, and so is its heading.
    if (currentPageTitle != nullptr)
        showHeading (currentPageTitle);

    // Has to come after the reset above: with the pointer null, the tab of the page area is the
    // one lit.
    lightTabOfShownPage();
}
