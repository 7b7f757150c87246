/*
 * Turns button presses and slider moves into engine and processor edits, and shows the results on
 * a one-line display, LEDs and meters. The hooks parameterShown and systemSettingShown decide what
 * the display and the value slider stand for, and timerCallback later brings back the program
 * line. That state is shared through valueDisplayMode (0 program, 1 parameter, 2 setting),
 * shownParameter and shownSetting, so a slider value counts only while they agree with the
 * engine's selection. Section editors, lists, settings and the tour are owned child panels,
 * stacked by bringOverlaysToFront. Opening and closing them sends the tour named events, and a
 * running tour can refuse some openings.
 */
#include "OrnMobileEditorBase.h"

#include "OrnRemoteTransferOverlay.h"
#include "OrnTutorialSupport.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "extin/OrnMobileExtInSelectorComponent.h"
#include "lists/OrnProgramListBase.h"
#include "sections/OrnSectionEditors.h"
#include "settings/OrnRaspiAudioSettingsLSComponent.h"
#include "settings/OrnSettingsComponentBase.h"

#include <cmath>
#include <cstring>

namespace
{
namespace param = ork::param;

// Indexed by section number, and used as page names and as the stems of tour events such as
// "vco.opened". The order carries meaning: sections 0 to 3 have a page for each source, those from
// 4 up have one page.
const char* const sectionNames[OrnMobileEditorBase::numSections] = { "vco", "vcf", "vca", "breath", "vib", "fx", "master", "meter" };
}

OrnMobileEditorBase::OrnMobileEditorBase (ORNAudioProcessor& p, int page)
    : OrnControlBindingBase (p, page)
{
}

OrnMobileEditorBase::~OrnMobileEditorBase()
{
    // First, so that no callback reaches a screen that is half gone; the binding's own
    // destructor comes too late for that.
    engine.removeListener (this);
    // timerCallback uses the panels and the tour released below, so it has to be silent before the
    // first of them goes.
    stopTimer();
    // Its callbacks capture this editor and start or end the tour; gone now, it can do neither
    // during the teardown.
    firstRunSchedule.reset();

    // An editor closed during its tour ends the tour as its close button would: the player has
    // seen it. Its program goes back with the controller.
    if (tutorial != nullptr && tutorial->isRunning())
        rememberFirstRunSeen();

    extInSelector.reset();
    transferOverlay.reset();
    tutorial.reset();
    programList.reset();
    settingsComponent.reset();
    sectionEditor.reset();
}

//==============================================================================
void OrnMobileEditorBase::handleSliderChange (juce::Slider* slider)
{
    // The value slider has no fixed parameter of its own, so it is handled here; the other sliders
    // go to the binding.
    if (slider != nullptr && slider == valueSlider)
    {
        // The slider's value means something only in the range of the item the display shows.
        // A value that came in another range (the display had gone back to the program line, or
        // never showed the engine's choice) is dropped, and the selected item is shown again so
        // that the next step edits it.
        const int selectedParameter = engine.getSelectedParameter();
        const int selectedSetting = engine.getSelectedSystemSetting();

        // Once the display has fallen back to the program line, shownParameter is -1 and this
        // fails even if the engine still has a selection. The cast to int loses nothing, because
        // applyValueSliderRange gives parameters a step of 1.
        if (valueDisplayMode == 1 && selectedParameter >= 0 && selectedParameter == shownParameter)
            setParameterFromControl (selectedParameter, (int) slider->getValue());
        else if (valueDisplayMode == 2 && selectedSetting >= 0 && selectedSetting == shownSetting)
            setSystemSettingFromControl (selectedSetting, (float) slider->getValue());
        else
            touchValueSlider();

        return;
    }

    OrnControlBindingBase::handleSliderChange (slider);
}

// Selects the engine's current item once more so that it is announced and shown again. A parameter
// takes precedence over a setting. Returns the parameter's number, or -1 when a setting or nothing
// is selected.
int OrnMobileEditorBase::touchValueSlider()
{
    if (const int p = engine.getSelectedParameter(); p >= 0)
    {
        engine.setSelectedParameter (p);
        return p;
    }

    if (const int s = engine.getSelectedSystemSetting(); s >= 0)
        engine.setSelectedSystemSetting (s);

    return -1;
}

// Prepares the controls once the layout's pointers are set. A layout may lack some of them, hence
// the null test before each use.
void OrnMobileEditorBase::finishControlSetup()
{
    updateVersionLabel();

    // Compared by address first, so that a repeated setup does not send the slider another
    // look-and-feel change.
    if (valueSlider != nullptr && &valueSlider->getLookAndFeel() != &valueSliderLookAndFeel)
        valueSlider->setLookAndFeel (&valueSliderLookAndFeel);

    if (breathSmoothTypeSwitch != nullptr && &breathSmoothTypeSwitch->getLookAndFeel() != &threeStateSwitchLookAndFeel)
        breathSmoothTypeSwitch->setLookAndFeel (&threeStateSwitchLookAndFeel);

    // At most one of these calls writes the display: updateSettingDisplay ignores a setting that
    // is not both selected and shown.
    for (int s = 0; s < OrnEngine::numSystemSettings; ++s)
        updateSettingDisplay (s);

    // Only marks the line; the next timer tick builds it and also ends any value display.
    programLineDirty = true;

    if (keyboardPanel != nullptr)
        keyboardPanel->setVisible (false);

    for (auto* b : { inertButton, programDownButton, programUpButton, writeButton, keyboardButton, settingsButton,
                     source1Button, source2Button, valueDownButton, valueUpButton })
    {
        // A button that took the keyboard focus on a click would draw key presses away from
        // whatever had it before.
        if (b != nullptr)
        {
            b->setWantsKeyboardFocus (false);
            b->setMouseClickGrabsKeyboardFocus (false);
        }
    }

    for (auto* b : { programDownButton, programUpButton, valueDownButton, valueUpButton })
    {
        if (b != nullptr)
        {
            // A held button steps at once on the press, again after 500 ms and then about every
            // 100 ms. Without the trigger on mouse down, the first step of a short tap would wait
            // for the release.
            b->setRepeatSpeed (500, 100);
            b->setTriggeredOnMouseDown (true);
        }
    }

    // Covers a remote that was connected before this layout existed; later changes arrive through
    // remoteConnected and remoteDisconnected.
    const bool remote = processor.isRemoteConnected();
    if (sendButton != nullptr)
        sendButton->setVisible (remote);
    if (receiveButton != nullptr)
        receiveButton->setVisible (remote);

    OrnControlBindingBase::finishControlSetup();
}

void OrnMobileEditorBase::updateVersionLabel()
{
    if (versionLabel != nullptr)
        versionLabel->setText (processor.getVersionText(), juce::dontSendNotification);
}

void OrnMobileEditorBase::updateKnobStyles()
{
    OrnControlBindingBase::updateKnobStyles();

    if (extInSelectorInterface != nullptr)
        extInSelectorInterface->updateKnobStyles();
}

// The placeholder's bounds, or an empty rectangle when the layout has none. canHostOverlays and
// setExtInSelectorVisible take the empty one to mean that there is no room for a panel.
juce::Rectangle<int> OrnMobileEditorBase::getOverlayArea()
{
    return overlayAreaPlaceholder != nullptr ? overlayAreaPlaceholder->getBounds() : juce::Rectangle<int>();
}

bool OrnMobileEditorBase::canHostOverlays()
{
    const auto area = getOverlayArea();
    return area.getWidth() > 0 && area.getHeight() > 0;
}

juce::String OrnMobileEditorBase::parameterLine (int parameter) const
{
    return juce::String (engine.getParameterName (parameter)) + ":" + parameterValueText (parameter);
}

juce::String OrnMobileEditorBase::settingLine (int setting) const
{
    return juce::String (OrnEngine::getSystemSettingSpec (setting).name) + ":" + engine.getSystemSettingText (setting);
}

// Three digits, a mark and the name: program 7 reads "007:" and its name while unchanged, "007*"
// and its name once edited.
juce::String OrnMobileEditorBase::buildProgramLine() const
{
    const int program = processor.getCurrentProgram();
    bool edited = false;

    {
        const auto& edit = engine.getEditBuffer();
        const uint8_t* stored = engine.getBankData() + (size_t) program * ProgramRecord::size;
        // Compares the edit buffer with the stored record byte by byte, over the first
        // numParameters bytes only; a difference further on in the record does not raise the mark.
        edited = std::memcmp (edit.bytes, stored, (size_t) OrnEngine::numParameters) != 0;
    }

    return juce::String (program).paddedLeft ('0', 3) + (edited ? "*" : ":")
         + processor.getProgramName (program);
}

void OrnMobileEditorBase::refreshParameterControls (int parameter)
{
    OrnControlBindingBase::refreshParameterControls (parameter);

    // Like the thumbs, the display line waits while a control of the parameter is held.
    if (! isParameterHeld (parameter) && valueDisplayMode == 1 && parameter == engine.getSelectedParameter() && lcdLabel != nullptr)
        lcdLabel->setText (parameterLine (parameter), juce::dontSendNotification);
}

// Writes only when the setting is both on the display and selected in the engine, so callers may
// pass any setting without overwriting another line.
void OrnMobileEditorBase::updateSettingDisplay (int setting)
{
    if (valueDisplayMode == 2 && setting == engine.getSelectedSystemSetting() && lcdLabel != nullptr)
        lcdLabel->setText (settingLine (setting), juce::dontSendNotification);
}

// True while a finger is on any control of the parameter: the binding's own, the value slider
// while it stands for that parameter, a knob in the EXT.IN panel or one in the section editor. A
// new panel with parameter controls has to be asked here too, or refreshes would write over a
// value being dragged.
bool OrnMobileEditorBase::isParameterHeld (int parameter) const
{
    if (OrnControlBindingBase::isParameterHeld (parameter))
        return true;

    if (valueSlider != nullptr && parameter == shownParameter && isHeld (*valueSlider))
        return true;

    if (extInSelectorInterface != nullptr)
        if (auto* knob = extInSelectorInterface->getControlForParameter (parameter); knob != nullptr && isHeld (*knob))
            return true;

    return sectionEditor != nullptr && sectionEditor->isParameterHeld (parameter);
}

void OrnMobileEditorBase::refreshMeters()
{
    if (core != nullptr)
    {
        if (breathMeter != nullptr) breathMeter->setValue (core->getBreathLevel());
        // Moves a range of -1 to 1 onto the meter's 0 to 1, so a bend of 0 rests at 0.5. The
        // vibrato below is mapped the same way.
        if (bendMeter != nullptr) bendMeter->setValue (core->getPitchBend() * 0.5f + 0.5f);
        if (glideMeter != nullptr) glideMeter->setValue (core->getGlideLevel());
        if (vibratoMeter != nullptr) vibratoMeter->setValue (core->getVibratoValue() * 0.5f + 0.5f);
    }

    const auto load = (float) juce::jlimit (0.0, 1.0, processor.getAudioLoad());

    if (cpuMeter != nullptr)
        cpuMeter->setValue (load);

    // The bar moves on every tick, but the percentage changes about once a second so that it can
    // be read.
    cpuLabelCountdownMs -= timerIntervalMs;

    if (cpuLabelCountdownMs < 0)
    {
        if (cpuLabel != nullptr)
            cpuLabel->setText (juce::String ((int) (load * 100.0f)) + "%", juce::dontSendNotification);

        // Adding instead of assigning keeps the overshoot, so the average stays at one second: a
        // countdown of -20 becomes 980, not 1000.
        cpuLabelCountdownMs += 1000;
    }
}

// The periodic pass. Engine changes and control edits are taken in first and the display is
// settled after them, so that what they changed is drawn on the same tick.
void OrnMobileEditorBase::timerCallback()
{
    // A minimised window is not reported to the schedule's watcher, so it has to be polled.
    if (firstRunSchedule != nullptr)
        firstRunSchedule->recheck();

    dispatchEngineChanges();

    if (tutorial != nullptr && tutorial->isRunning())
    {
        // The tour's targets can move or scroll and a newly added panel would lie over the tour,
        // so both its bounds and its place on top are renewed on every tick.
        tutorial->refreshTargetBounds();
        tutorial->bringOverlayToFront();
    }

    drainControls();

    // The value under the player's finger stays on the display however long it is held.
    if (valueDisplayMode == 1 && ! (valueSlider != nullptr && isHeld (*valueSlider)))
    {
        // Only a parameter times out. A setting (mode 2) stays on the display until a parameter or
        // the program line replaces it.
        valueDisplayRemainingMs -= timerIntervalMs;

        if (valueDisplayRemainingMs < 0)
        {
            valueDisplayMode = 0;
            // Picked up by the block below, so the program line returns on the tick on which the
            // time ran out.
            programLineDirty = true;
        }
    }

    if (programLineDirty)
    {
        programLineDirty = false;
        // The program line wins over any value on the display. Clearing the shown items as well
        // makes handleSliderChange drop slider values still meant for the old item.
        valueDisplayMode = 0;
        shownParameter = shownSetting = -1;

        if (lcdLabel != nullptr)
            lcdLabel->setText (buildProgramLine(), juce::dontSendNotification);
    }

    refreshMeters();
    refreshLibraryControls();

    if (extInSelectorInterface != nullptr)
        extInSelectorInterface->syncWithProcessor (false);
}

//==============================================================================
void OrnMobileEditorBase::parameterDrained (int parameter)
{
    // Tells whether the source has any level, not how much: a level of 1 lights it as fully as the
    // maximum.
    if (parameter == param::out1Level && source1OutLed != nullptr)
        source1OutLed->setValue (engine.getParameter (parameter) != 0 ? 1.0f : 0.0f);
    if (parameter == param::out2Level && source2OutLed != nullptr)
        source2OutLed->setValue (engine.getParameter (parameter) != 0 ? 1.0f : 0.0f);
}

// Fits the value slider to the item on the display. sameItem means that the display already showed
// this item before the call; when a different item arrives, even a held slider is refitted, since
// its old range no longer applies.
void OrnMobileEditorBase::applyValueSliderRange (bool sameItem)
{
    // A drag of the slider shows its own item after every step: the thumb stays where the
    // player put it rather than taking an echo of an earlier step.
    if (valueSlider == nullptr || (sameItem && isHeld (*valueSlider)))
        return;

    if (valueDisplayMode == 1 && shownParameter >= 0)
    {
        // The range goes first because setValue clamps to the range in force: a value of 100 set
        // while the slider still ran from 0 to 12 would end up at 12.
        valueSlider->setRange (engine.getParameterMin (shownParameter), engine.getParameterMax (shownParameter), 1.0);
        // Set without notification, or showing the value would come back through
        // handleSliderChange as an edit.
        valueSlider->setValue (engine.getParameter (shownParameter), juce::dontSendNotification);
    }
    else if (valueDisplayMode == 2 && shownSetting >= 0)
    {
        // One display unit a step, and the value as the setting holds it, so that TUNING moves
        // in tenths of a hertz.
        const auto& spec = OrnEngine::getSystemSettingSpec (shownSetting);
        valueSlider->setRange (spec.minimum, spec.maximum, 1.0 / spec.scale);
        valueSlider->setValue (engine.getSystemSetting (shownSetting), juce::dontSendNotification);
    }
}

// Puts a parameter on the display, restarts its time there and refits the value slider. A negative
// number means no parameter and leaves the display alone.
void OrnMobileEditorBase::parameterShown (int parameter)
{
    if (parameter < 0)
        return;

    // Worked out before the fields below are overwritten; afterwards it would be true for every
    // item.
    const bool sameItem = valueDisplayMode == 1 && shownParameter == parameter;
    valueDisplayMode = 1;
    valueDisplayRemainingMs = valueDisplayMs;
    shownParameter = parameter;
    // Only one item is shown at a time, so the other kind's number is cleared.
    shownSetting = -1;
    applyValueSliderRange (sameItem);
    refreshParameterControls (parameter);

    // Shown by an edit, which has just written the engine: the line holds the new value even
    // while the control that made it is held.
    if (lcdLabel != nullptr)
        lcdLabel->setText (parameterLine (parameter), juce::dontSendNotification);
}

// Leaves the drawing to the next tick, so several program changes in a row cost one rebuilt line.
void OrnMobileEditorBase::currentProgramChanged()
{
    programLineDirty = true;
}

// The counterpart of parameterShown for system settings; a negative number is ignored here too.
void OrnMobileEditorBase::systemSettingShown (int setting)
{
    if (setting < 0)
        return;

    const bool sameItem = valueDisplayMode == 2 && shownSetting == setting;
    valueDisplayMode = 2;
    valueDisplayRemainingMs = valueDisplayMs;
    shownSetting = setting;
    shownParameter = -1;
    // Has to follow the change of mode above, because updateSettingDisplay writes nothing unless
    // the mode is 2.
    updateSettingDisplay (setting);
    applyValueSliderRange (sameItem);
}

void OrnMobileEditorBase::remoteConnected()
{
    // Components may be touched only on the message thread, so the change is queued there. The
    // editor may be deleted before the message is handled, which the SafePointer detects.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OrnMobileEditorBase> (this)]
    {
        if (safe == nullptr)
            return;
        if (safe->sendButton != nullptr) safe->sendButton->setVisible (true);
        if (safe->receiveButton != nullptr) safe->receiveButton->setVisible (true);
    });
}

void OrnMobileEditorBase::remoteDisconnected()
{
    // Queued like the connection, so a quick connect and disconnect take effect in the order in
    // which they came.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OrnMobileEditorBase> (this)]
    {
        if (safe == nullptr)
            return;
        if (safe->sendButton != nullptr) safe->sendButton->setVisible (false);
        if (safe->receiveButton != nullptr) safe->receiveButton->setVisible (false);
    });
}

//==============================================================================
juce::String OrnMobileEditorBase::sectionTutorialName (int section)
{
    // An index out of range gives an empty name, which setCurrentSection ignores.
    return section >= 0 && section < numSections ? sectionNames[section] : "";
}

std::unique_ptr<OrnControlBindingBase> OrnMobileEditorBase::createSectionEditor (int section, int page)
{
    // The leading :: reaches the free function; inside the class, the member of the same name
    // hides it.
    return ::createSectionEditor (section, processor, page);
}

// Finds the control by comparing pointers and passes what it does not know to the binding.
void OrnMobileEditorBase::handleButtonClick (juce::Button* button)
{
    // Null has to be turned away first: controls missing from the layout are null pointers too,
    // and the comparisons below would match them.
    if (button == nullptr || button == inertButton)
        return;

    if (button == programListButton)
        return showProgramList (true, false);

    if (button == source1Button || button == source2Button)
    {
        const int page = button == source1Button ? 0 : 1;

        // Opening the current section again is what flips the source. In section 1 on page 0, the
        // second source's button gives page 1, differs from sourcePage and reopens section 1 on
        // page 1. The button of the page already shown does nothing, nor does either button in a
        // one-page section.
        if (sourcePage != page && currentSection >= 0 && currentSection <= 3)
            openSectionEditor (currentSection);

        return;
    }

    if (button == programDownButton || button == programUpButton)
    {
        const int n = processor.getCurrentProgram();

        // Stops at the first and last programs instead of wrapping round.
        if (button == programDownButton && n > 0)
            processor.setCurrentProgram (n - 1);
        else if (button == programUpButton && n < processor.getNumPrograms() - 1)
            processor.setCurrentProgram (n + 1);

        return;
    }

    if (button == writeButton)
        return showProgramList (true, true);

    if (button == keyboardButton)
    {
        if (keyboardPanel != nullptr)
        {
            keyboardPanel->setVisible (! keyboardPanel->isVisible());

            // Asked for over an open EXT.IN panel, the keyboard stays as the player left it
            // once the panel closes.
            if (extInSelector != nullptr)
                keyboardWasVisible = keyboardPanel->isVisible();

            layoutOverlays();
            bringOverlaysToFront();
        }

        return;
    }

    if (button == settingsButton)
        return showSettings (true);

    for (int i = 0; i < numSections; ++i)
    {
        if (button == sectionButtons[(size_t) i])
        {
            // Has to come before openSectionEditor, which sets currentSectionName itself: the
            // other way round, the names would already match and the tour would miss the ".closed"
            // event of the section being left.
            setCurrentSection (sectionTutorialName (i));
            openSectionEditor (i);
            return;
        }
    }

    if (button == valueDownButton)
        return stepValueDown();

    if (button == valueUpButton)
        return stepValueUp();

    if (button == sendButton || button == receiveButton)
        return startTransfer (button == sendButton);

    OrnControlBindingBase::handleButtonClick (button);
}

// Reports a section to the tour. Going from vco to fx sends "vco.closed" and then "fx.opened";
// pressing fx again sends only "fx.opened".
void OrnMobileEditorBase::setCurrentSection (const juce::String& name)
{
    if (name.isEmpty())
        return;

    if (name != currentSectionName)
    {
        if (currentSectionName.isNotEmpty())
            sendTutorialEvent (currentSectionName + ".closed");

        currentSectionName = name;
    }

    sendTutorialEvent (name + ".opened");
}

// Shows a section's editor. A two-source section that is already open is rebuilt on its other
// source page, while an open one-page section is kept as it is. Moving to a different section
// keeps the source last chosen.
void OrnMobileEditorBase::openSectionEditor (int section)
{
    if (section < 0 || section >= numSections)
        return;

    currentSectionName = sectionTutorialName (section);

    // The EXT.IN panel may stay open only over section 0.
    if (section != 0 && extInSelector != nullptr)
        closeExtInSelector();

    // The old section's LED goes out before currentSection changes; the check covers the start,
    // when no section is open yet.
    if (currentSection >= 0 && currentSection < sectionLeds.size() && sectionLeds[currentSection] != nullptr)
        sectionLeds[currentSection]->setValue (0.0f);

    const bool onePage = section >= 4;

    if (onePage)
    {
        // A one-page section belongs to both sources, so both LEDs light. sourcePage is left alone
        // and sets them again at the next two-source section.
        if (source1Led != nullptr) source1Led->setValue (1.0f);
        if (source2Led != nullptr) source2Led->setValue (1.0f);
    }

    if (! onePage || section != currentSection)
    {
        // Clears the selection before the editor changes; otherwise the value buttons would go on
        // editing an item of the section just left.
        engine.setSelectedParameter (-1);
        engine.setSelectedSystemSetting (-1);

        if (! onePage)
        {
            if (section == currentSection)
                sourcePage = 1 - sourcePage;

            // Page 0 lights the first LED and page 1 the second.
            if (source1Led != nullptr) source1Led->setValue ((float) (1 - sourcePage));
            if (source2Led != nullptr) source2Led->setValue ((float) sourcePage);
        }

        if (sectionEditor != nullptr)
        {
            removeChildComponent (sectionEditor.get());
            sectionEditor.reset();
        }

        currentSection = section;
        sectionEditor = createSectionEditor (section, onePage ? 0 : sourcePage);

        if (sectionEditor != nullptr)
        {
            // Page and prefix make the component's name, such as "VCF1" for section 1 on its
            // second source or "FX0" for section 5. This table is separate from sectionNames and
            // has to keep the same order.
            static const char* const prefixes[numSections] = { "VCO", "VCF", "VCA", "BREATH", "VIBEFF", "FX", "MASTER", "METER" };
            sectionEditor->setName (juce::String (prefixes[section]) + juce::String (onePage ? 0 : sourcePage));
            addAndMakeVisible (sectionEditor.get());

            if (overlayAreaPlaceholder != nullptr)
                sectionEditor->setTopLeftPosition (overlayAreaPlaceholder->getPosition());

            // The new editor was added last and so lies on top; these controls share its area and
            // are lifted above it again.
            for (auto* c : { (juce::Component*) sendButton, (juce::Component*) receiveButton, keyboardPanel })
                if (c != nullptr)
                    c->toFront (false);
        }
    }

    // Also needed when no new editor was made, since the LED was switched off above in either
    // case.
    if (currentSection >= 0 && currentSection < sectionLeds.size() && sectionLeds[currentSection] != nullptr)
        sectionLeds[currentSection]->setValue (1.0f);

    bringOverlaysToFront();
}

// Opens or closes the program list. While one is open, a further request to open keeps it,
// whatever its mode. When closing, writeMode only picks the name of the event.
void OrnMobileEditorBase::showProgramList (bool show, bool writeMode)
{
    if (show)
    {
        const juce::String event = writeMode ? "programWrite.opened" : "programList.opened";

        // Asked before anything changes, so that a refused request leaves the EXT.IN panel open.
        if (! isTutorialActionAllowed (event))
            return;

        closeExtInSelector();

        if (programList == nullptr)
        {
            if (auto* list = createProgramList (processor, writeMode))
            {
                programList.reset (list);
                programListWriteMode = writeMode;
                addAndMakeVisible (list);
                list->setBounds (getLocalBounds());
                sendTutorialEvent (event);
            }
        }
    }
    else if (programList != nullptr)
    {
        removeChildComponent (programList.get());
        programList.reset();
        // Sent after the list is gone, so that a tour asking for the current place in response no
        // longer finds it.
        sendTutorialEvent (writeMode ? "programWrite.closed" : "programList.closed");
    }

    if (tutorial != nullptr && tutorial->isRunning())
        tutorial->bringOverlayToFront();
}

// Opens or closes the settings page, subject to the same permission from the tour as the program
// list.
void OrnMobileEditorBase::showSettings (bool show)
{
    if (show)
    {
        if (! isTutorialActionAllowed ("settings.opened"))
            return;

        closeExtInSelector();

        if (settingsComponent == nullptr)
        {
            if (auto* page = createSettingsComponent (processor))
            {
                settingsComponent.reset (page);
                addAndMakeVisible (page);

                // Reduced mode exists only in OrnSettingsComponentBase; a page of another type is
                // shown without it.
                if (auto* settings = dynamic_cast<OrnSettingsComponentBase*> (page))
                    settings->setReducedMode (false);
            }
        }

        // Runs for a page that was already open too: it is fitted again and the event sent again,
        // whereas the program list reports only a new list.
        if (settingsComponent != nullptr)
        {
            settingsComponent->setBounds (getLocalBounds());
            sendTutorialEvent ("settings.opened");
        }
    }
    else if (settingsComponent != nullptr)
    {
        removeChildComponent (settingsComponent.get());
        settingsComponent.reset();
        sendTutorialEvent ("settings.closed");
    }

    if (tutorial != nullptr && tutorial->isRunning())
        tutorial->bringOverlayToFront();
}

std::unique_ptr<juce::Component> OrnMobileEditorBase::createExtInSelector()
{
    return std::make_unique<OrnMobileExtInSelectorComponent> (processor);
}

// Returns whether the panel is showing afterwards: false after closing it, when the layout has no
// room for it, or when the created component is not an OrnExtInSelector.
bool OrnMobileEditorBase::setExtInSelectorVisible (bool show)
{
    if (! show)
    {
        closeExtInSelector();
        return false;
    }

    const auto area = getOverlayArea();

    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return false;

    if (extInSelector == nullptr)
    {
        auto selector = createExtInSelector();
        // One object seen through two types: extInSelector owns it as a component,
        // extInSelectorInterface is a plain pointer for calling it. If the cast fails, the new
        // component is deleted on return.
        auto* face = dynamic_cast<OrnExtInSelector*> (selector.get());

        if (face == nullptr)
            return false;

        // The panel takes the overlay area whole: the keyboard strip would cover its top row
        // (close, sources, IMPORT, search). It comes back as the panel closes.
        if (keyboardPanel != nullptr)
        {
            // Noted only as the panel is created. A second request while it is open would
            // otherwise record the hidden state set on the next line, and the keyboard would not
            // come back.
            keyboardWasVisible = keyboardPanel->isVisible();
            keyboardPanel->setVisible (false);
        }

        extInSelector = std::move (selector);
        extInSelectorInterface = face;
        face->onClose = [this] { closeExtInSelector(); };
        addAndMakeVisible (extInSelector.get());
        face->updateKnobStyles();
    }

    extInSelector->setBounds (area);
    extInSelectorInterface->syncWithProcessor (false);
    bringOverlaysToFront();
    extInSelectorInterface->focusDefaultList();

    return true;
}

// May be called whether or not the panel is open. The early return matters for the keyboard as
// well: without it, an old keyboardWasVisible would be applied with no panel to close.
void OrnMobileEditorBase::closeExtInSelector()
{
    if (extInSelector == nullptr)
        return;

    removeChildComponent (extInSelector.get());
    // Cleared along with the owner, because timerCallback and isParameterHeld test this pointer
    // before using it.
    extInSelectorInterface = nullptr;
    extInSelector.reset();

    if (keyboardPanel != nullptr)
        keyboardPanel->setVisible (keyboardWasVisible);
}

// Lowers the selected item by one step, a parameter before a setting. Nothing happens at the
// minimum or with nothing selected.
void OrnMobileEditorBase::stepValueDown()
{
    if (const int p = engine.getSelectedParameter(); p >= 0)
    {
        const int v = engine.getParameter (p);
        if (v > engine.getParameterMin (p))
            setParameterFromControl (p, v - 1);
    }
    else if (const int s = engine.getSelectedSystemSetting(); s >= 0)
    {
        const auto& spec = OrnEngine::getSystemSettingSpec (s);
        const float v = engine.getSystemSetting (s);
        // One display unit is 1 / scale: with a scale of 10, 440.0 goes to 439.9. A value less
        // than a step above the minimum lands on the minimum instead of passing it.
        if (v > spec.minimum)
            setSystemSettingFromControl (s, juce::jmax (v - 1.0f / spec.scale, spec.minimum));
    }
}

void OrnMobileEditorBase::stepValueUp()
{
    if (const int p = engine.getSelectedParameter(); p >= 0)
    {
        const int v = engine.getParameter (p);
        if (v < engine.getParameterMax (p))
            setParameterFromControl (p, v + 1);
    }
    else if (const int s = engine.getSelectedSystemSetting(); s >= 0)
    {
        const auto& spec = OrnEngine::getSystemSettingSpec (s);
        const float v = engine.getSystemSetting (s);
        // Float steps of a tenth do not add up exactly, so the last one could pass the maximum by
        // a little; the limit holds it there.
        if (v < spec.maximum)
            setSystemSettingFromControl (s, juce::jmin (v + 1.0f / spec.scale, spec.maximum));
    }
}

// Runs a transfer over the active layout, or over the editor itself when there is none. The
// overlay is made at the first transfer and kept for later ones.
void OrnMobileEditorBase::startTransfer (bool send)
{
    auto* parent = getActiveLayoutComponent();
    if (parent == nullptr)
        parent = this;

    if (transferOverlay == nullptr)
        transferOverlay = std::make_unique<OrnRemoteTransferOverlay> (OrnRemoteTransferFlow::Remote::of (processor.getRemoteLink()));

    using Direction = OrnRemoteTransferFlow::Direction;
    transferOverlay->start (*parent, *parent, send ? Direction::send : Direction::receive, 0);
}

// Each call puts its panel above the ones before it, so the order runs from the lowest to the
// highest: EXT.IN panel, transfer buttons, keyboard, settings, program list, tour. The false keeps
// toFront from taking the keyboard focus. A new panel needs its place in this order.
void OrnMobileEditorBase::bringOverlaysToFront()
{
    if (extInSelector != nullptr) extInSelector->toFront (false);
    if (sendButton != nullptr) sendButton->toFront (false);
    if (receiveButton != nullptr) receiveButton->toFront (false);
    if (keyboardPanel != nullptr && keyboardPanel->isVisible()) keyboardPanel->toFront (false);
    if (settingsComponent != nullptr) settingsComponent->toFront (false);
    if (programList != nullptr) programList->toFront (false);
    if (tutorial != nullptr && tutorial->isRunning()) tutorial->bringOverlayToFront();
}

// The tour covers the whole editor, the EXT.IN panel only the placeholder's area.
void OrnMobileEditorBase::layoutOverlays()
{
    if (tutorial != nullptr)
        tutorial->setOverlayBounds (getLocalBounds());

    if (extInSelector != nullptr)
        extInSelector->setBounds (getOverlayArea());
}

//==============================================================================
juce::Rectangle<int> OrnMobileEditorBase::getTutorialDesignBounds (const juce::String& layoutKey)
{
    if (layoutKey == "portrait")
        return { 0, 0, 320, 568 };
    if (layoutKey == "landscape")
        return { 0, 0, 568, 320 };
    // Any other key, an empty one included, gets this size.
    return { 0, 0, 1024, 768 };
}

juce::String OrnMobileEditorBase::getTutorialLanguage()
{
    return OrnTutorialSupport::getTutorialLanguage();
}

bool OrnMobileEditorBase::isStandaloneHost()
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

void OrnMobileEditorBase::applyTutorialProgram (const bxjuce::BxTutorialProgram& program)
{
    OrnTutorialSupport::applyProgram (processor, program);
}

void OrnMobileEditorBase::restoreProgramAfterTutorial()
{
    processor.restoreEditBufferSnapshot();
}

bool OrnMobileEditorBase::isTutorialProgramActive()
{
    // A snapshot in the processor is the sign that the tour's program stands in for the player's;
    // restoreProgramAfterTutorial brings the player's back from it.
    return processor.hasEditBufferSnapshot();
}

// Names what is open in the words the tour uses. Settings come before the program list if both
// exist, and "audio" is the settings page with its standalone audio page open.
juce::String OrnMobileEditorBase::getCurrentPlace()
{
    if (settingsComponent != nullptr)
    {
        auto* settings = dynamic_cast<OrnSettingsComponentBase*> (settingsComponent.get());
        return settings != nullptr && settings->getStandaloneAudioPage() != nullptr ? "audio" : "settings";
    }

    if (programList != nullptr)
        return programListWriteMode ? "programWrite" : "programList";

    return "main";
}

// Goes straight to openSectionEditor, so unlike a button press it sends no section event. A name
// that matches no section changes nothing.
void OrnMobileEditorBase::showTutorialPage (const juce::String& page)
{
    for (int i = 0; i < numSections; ++i)
        if (page == sectionNames[i])
            return openSectionEditor (i);
}

void OrnMobileEditorBase::goToPlace (const juce::String& place)
{
    // While this is above zero, sendTutorialEvent stays silent, so panels opened or closed on the
    // tour's behalf are not taken for steps by the player.
    ++placeNavigationDepth;

    // Looked up afresh at each use, because showSettings can create or delete the page in between.
    auto settings = [this] { return dynamic_cast<OrnSettingsComponentBase*> (settingsComponent.get()); };

    if (place == "main")
    {
        showProgramList (false, false);

        if (auto* s = settings())
            s->showStandaloneAudioPage (false);

        showSettings (false);
    }
    else if (place == "settings" || place == "audio")
    {
        showProgramList (false, false);
        // The page has to exist before its audio page can be switched, so this comes first.
        showSettings (true);

        if (auto* s = settings())
            s->showStandaloneAudioPage (place == "audio");
    }
    else if (place == "programList")
    {
        if (auto* s = settings())
            s->showStandaloneAudioPage (false);

        showSettings (false);
        showProgramList (true, false);
    }

    // Every branch has to reach this line: an early return above would leave the events silenced
    // for good.
    --placeNavigationDepth;
}

// Measures a step's target where it is now, in this editor's coordinates. An empty rectangle means
// that the step has no such target or that its panel is not open.
juce::Rectangle<int> OrnMobileEditorBase::getTargetHighlightBounds (const juce::String& stepId)
{
    if (stepId == "buffer-size")
        return getBufferSizeHighlight();

    if (stepId == "preset-list")
        if (auto* list = dynamic_cast<OrnProgramListBase*> (programList.get()))
            if (auto* box = list->getListBox())
                return getLocalArea (box->getParentComponent(), box->getBounds()).expanded (2, 2);

    return {};
}

bool OrnMobileEditorBase::hasLiveTarget (const juce::String& stepId)
{
    // The audio page's buffer-size row and the program list's box, which getTargetHighlightBounds
    // measures where they are.
    return stepId == "buffer-size" || stepId == "preset-list";
}

// Follows settings page, audio page and control in turn; a missing link anywhere gives an empty
// rectangle.
juce::Rectangle<int> OrnMobileEditorBase::getBufferSizeHighlight()
{
    auto* settings = dynamic_cast<OrnSettingsComponentBase*> (settingsComponent.get());
    auto* audioPage = settings != nullptr ? settings->getStandaloneAudioPage() : nullptr;
    auto* control = audioPage != nullptr ? audioPage->findBufferSizeControl() : nullptr;

    if (control == nullptr)
        return {};

    // The control's own local bounds are converted here, so the control itself is the source of
    // the coordinates, not its parent. The frame adds 4 at the sides and 2 above and below.
    return getLocalArea (control, control->getLocalBounds()).expanded (4, 2);
}

// With the keyboard's top at 220, the card starts at 220 - 104 = 116 and, being 96 high, ends at
// 212, 8 above the keys. With the top at 100 the result would be -4, so the card is held at 8.
juce::Rectangle<int> OrnMobileEditorBase::getTargetCardBounds (const juce::String& stepId)
{
    // The card sits just above the list's keyboard, clear of the rows it talks about.
    if (stepId == "preset-list")
        if (auto* list = dynamic_cast<OrnProgramListBase*> (programList.get()))
            if (auto* keys = list->getKeyboard(); keys != nullptr && keys->isVisible())
                return { 56, juce::jmax (8, getLocalArea (keys->getParentComponent(), keys->getBounds()).getY() - 104), 420, 96 };

    return {};
}

void OrnMobileEditorBase::tutorialStepShown()
{
    // What the tour allows depends on the current step, so the tabs are set again at each one.
    updateSettingsTabsForTutorial();

    // Puts away a program list left open by an earlier step, unless the new step takes place
    // there. A list opened for writing is left alone.
    if (tutorial != nullptr && tutorial->isRunning() && programList != nullptr && ! programListWriteMode
        && tutorial->getCurrentStepPlace() != "programList")
        showProgramList (false, false);
}

juce::File OrnMobileEditorBase::getTutorialFolder()
{
    return OrnTutorialSupport::getTutorialFolder();
}

juce::String OrnMobileEditorBase::loadTutorialScript (const juce::String& name, const juce::File& file)
{
    return OrnTutorialSupport::loadTutorialScript (name, file);
}

void OrnMobileEditorBase::scheduleFirstRunTutorial()
{
    // Made once, so this may be called at every layout. The callbacks capture this editor without
    // a guard, which is why the destructor drops the schedule early.
    if (firstRunSchedule == nullptr)
        firstRunSchedule = std::make_unique<OrnFirstRunSchedule> (*this, [this] { startFirstRunTutorial(); },
                                                                  [this] { endFirstRunTutorial(); });

    firstRunSchedule->arm();
}

// Stores both the layout's key and the script's own id, since startFirstRunTutorial skips the tour
// if either has been seen. Both are set just before the tour starts.
void OrnMobileEditorBase::rememberFirstRunSeen()
{
    processor.addSeenTutorial (firstRunKey);
    processor.addSeenTutorial (firstRunId);
    processor.keepSystemSettings();
}

void OrnMobileEditorBase::endFirstRunTutorial()
{
    if (tutorial == nullptr || ! tutorial->isRunning())
        return;

    // Remembered now rather than when the controller reports its end on a later turn of the
    // message loop: a screen taken off the screen is often deleted before that.
    rememberFirstRunSeen();
    tutorial->end();
}

// Starts the tour for the current layout if it has not been seen, none is running and a usable
// script loads. Each early return leaves things as they were, with nothing marked as seen.
void OrnMobileEditorBase::startFirstRunTutorial()
{
    const auto layout = getTutorialLayout();
    const juce::String key = layout == "portrait" ? "first-run_pt" : layout == "landscape" ? "first-run_ls" : "first-run";
    const juce::String scriptId = layout == "portrait" ? "ftue_pt" : layout == "landscape" ? "ftue_ls" : "ftue";

    // Checked before the script is read, so a tour already seen costs no loading.
    if (processor.hasSeenTutorial (key) || processor.hasSeenTutorial (scriptId))
        return;

    if (tutorial != nullptr && tutorial->isRunning())
        return;

    const auto folder = getTutorialFolder();
    const auto text = loadTutorialScript (key, folder != juce::File() ? folder.getChildFile (key + ".json") : juce::File());

    if (text.isEmpty())
        return;

    juce::String error;
    auto script = bxjuce::BxTutorialScript::parse (text, error);

    // The id inside the script may differ from the one assumed above, so it is checked once it is
    // known. A script without an id is not used.
    if (script.id.isEmpty() || processor.hasSeenTutorial (key) || processor.hasSeenTutorial (script.id))
        return;

    tutorial = std::make_unique<bxjuce::BxTutorialController>();
    // Both calls skip a missing controller, so they have to come after it is made.
    layoutOverlays();
    bringOverlaysToFront();

    // Set before start, because rememberFirstRunSeen reads them when the tour ends.
    firstRunKey = key;
    firstRunId = script.id;
    const juce::Component::SafePointer<OrnMobileEditorBase> safe (this);

    auto finished = [safe]
    {
        if (safe == nullptr)
            return;

        safe->rememberFirstRunSeen();

        // The controller is what calls this function, so deleting it here would destroy it in the
        // middle of its own call; it goes on a later turn of the message loop.
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->tutorial.reset();
        });
    };

    // A tour that fails to start is dropped at once. After a start the stacking is done again,
    // because bringOverlaysToFront lifts the tour only while it is running.
    if (! tutorial->start (this, std::move (script), finished))
        tutorial.reset();
    else
        bringOverlaysToFront();
}

// Passes an event to the running tour and then brings the settings tabs into line with the step it
// may have moved to.
void OrnMobileEditorBase::sendTutorialEvent (const juce::String& event)
{
    if (placeNavigationDepth > 0 || tutorial == nullptr)
        return;

    if (tutorial->isRunning() && event.isNotEmpty())
    {
        tutorial->handleEvent (event);

        // Tested again because handling the event may have ended the tour.
        if (tutorial != nullptr && tutorial->isRunning())
            tutorial->bringOverlayToFront();
    }

    updateSettingsTabsForTutorial();
}

// Without a running tour everything is allowed. During one, an event passes if the step expects it
// or if it opens the place where the step happens: with the place "programList",
// "programList.opened" passes while "settings.opened" needs to be expected.
bool OrnMobileEditorBase::isTutorialActionAllowed (const juce::String& event)
{
    if (tutorial == nullptr || ! tutorial->isRunning())
        return true;

    if (tutorial->isEventExpected (event))
        return true;

    const auto place = tutorial->getCurrentStepPlace();
    return place.isNotEmpty() && event == place + ".opened";
}

// Limits the settings page to what the running tour allows and frees the tabs again once no tour
// runs. Does nothing while no settings page is open.
void OrnMobileEditorBase::updateSettingsTabsForTutorial()
{
    auto* settings = dynamic_cast<OrnSettingsComponentBase*> (settingsComponent.get());

    if (settings == nullptr)
        return;

    const bool running = tutorial != nullptr && tutorial->isRunning();
    const bool audioAllowed = ! running || isTutorialActionAllowed ("audio.opened");
    using Slot = OrnSettingsComponentBase::Slot;

    // A page need not have every slot; a missing one is passed over.
    auto enable = [settings] (Slot s, bool on)
    {
        if (auto* c = settings->getSlot (s))
            c->setEnabled (on);
    };

    // Stays enabled during a tour too, so that the player can leave the page.
    enable (Slot::closeButton, true);
    enable (Slot::audioTab, audioAllowed);

    // The desktop page's button is also disabled outside the standalone program.
    if (auto* b = settings->getSlot (Slot::audioDeviceButton))
        b->setEnabled (audioAllowed && OrnSettingsComponentBase::isStandaloneProgram());

    // These tabs lie outside the tour, so they are off for as long as it runs, whatever the step.
    for (auto tab : { Slot::midiTab, Slot::tuningTab, Slot::uiTab, Slot::resetTab, Slot::cloudTab, Slot::miscTab, Slot::testTab })
        enable (tab, ! running);

    if (auto* audioPage = settings->getStandaloneAudioPage())
        audioPage->getCloseButton().setEnabled (true);
}
