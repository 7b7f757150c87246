/*
 * Joins the panel's widgets to the panel model and the engine, and acts as the host the model
 * calls back to read and write programs, settings and tape files. Clicks, keys and VALUE moves go
 * into the model; the setting knobs write to the engine directly. A timer syncs the model with the
 * processor, advances its clock and calls refresh, which copies the resulting state to the
 * display, LEDs and knobs. The model is shared state under its own recursive lock, while system
 * settings and program storing are written under the engine's edit lock.
 */
#include "zel/ZelComponentRuntime.h"

#include "ORNAudioProcessor.h"
#include "OrnBxFlowAlerts.h"
#include "OrnJuceFileChooser.h"
#include "OrnTapeFlows.h"
#include "bxjuce/widgets/BxLcdCharacterTable.h"
#include "lists/OrnProgramListLS.h"
#include "settings/OrnMobileLSSettingsComponent.h"
#include "ZelPanelState.h"
#include "ParameterId.h"

namespace
{
using ork::zel::ZelPanelLayout;
namespace param = ork::param;

constexpr int tickMs = 10;
constexpr double hintHoldMs = 1000.0;
// Length of one blink phase, so a full cycle of lit and dark takes 800 ms.
constexpr double ledBlinkMs = 400.0;
// Panel value index to program parameter, in the order of the instrument's tape record.
constexpr int parameterMap[ZelPanelProgram::numValues] = {
    param::osc1Freq, param::osc1Fine, param::osc1Wave, param::osc1Width, param::osc1EgDepth,
    param::oscSync, param::waveEnvFm, param::extBalance,
    param::vcf1Freq, param::vcf1Reso, param::vcf1OscFm, param::vcf1KeyTrack, param::vcf1Hpf,
    param::vcf1Attack, param::vcf1Decay, param::vcf1Sustain, param::vcf1Release, param::vcf1Depth,
    param::vca1Attack, param::vca1Decay, param::vca1Sustain, param::vca1Release, param::vca1Depth,
    param::out1Level,
    param::vibPitch, param::vibWidth, param::vibVcf, param::vibVca, param::bendDown,
    param::breath1Pitch, param::breath1Width, param::breath1Vcf, param::breath1Reso, param::breath1Vca,
    param::egTrigger, param::filterType,
    param::osc2Freq, param::osc2Fine, param::osc2Wave, param::osc2Width, param::osc2EgDepth,
    param::vcf2Freq, param::vcf2Reso, param::vcf2OscFm, param::vcf2KeyTrack, param::vcf2Hpf,
    param::vcf2Attack, param::vcf2Decay, param::vcf2Sustain, param::vcf2Release, param::vcf2Depth,
    param::vca2Attack, param::vca2Decay, param::vca2Sustain, param::vca2Release, param::vca2Depth,
    param::out2Level,
    param::chordPlay, param::chordC, param::chordCSharp, param::chordD, param::chordDSharp, param::chordE,
    param::chordF, param::chordFSharp, param::chordG, param::chordGSharp, param::chordA, param::chordASharp,
    param::chordB,
    param::breath2Pitch, param::breath2Width, param::breath2Vcf, param::breath2Reso, param::breath2Vca,
};

// Inverse of parameterMap by linear search, cheap because it is evaluated at compile time for the
// constants below: out1Level gives 23 and bendDown gives 28. A parameter without a panel value,
// such as bendUp, gives -1 and must not be used as an index.
constexpr int panelIndexOf (int parameter) noexcept
{
    for (int i = 0; i < ZelPanelProgram::numValues; ++i)
        if (parameterMap[i] == parameter)
            return i;

    return -1;
}

// The panel has one bend width; the program keeps a width for each way.
constexpr int bendWidthPanelIndex = panelIndexOf (param::bendDown);
// A source's lamp shows whether it sounds at all.
constexpr int sourceLevelPanelIndex[2] = { panelIndexOf (param::out1Level), panelIndexOf (param::out2Level) };

// The oscillator FREQ values run 0..36 on the panel, -12..+24 in the program.
constexpr int freqOffset = 12;
// Indexes the map without a range check, so callers pass only indices from 0 to numValues - 1.
bool isFreq (int panelIndex) noexcept
{
    return parameterMap[panelIndex] == param::osc1Freq || parameterMap[panelIndex] == param::osc2Freq;
}

/** The user glyphs: waveforms and the numbers 10 to 12 squeezed into one cell. */
constexpr std::array<std::array<std::uint8_t, 8>, 8> userGlyphs {{
    { 0x01, 0x03, 0x05, 0x05, 0x09, 0x09, 0x11, 0x00 },
    { 0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00, 0x00 },
    { 0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00, 0x00 },
    { 0x1E, 0x12, 0x12, 0x12, 0x12, 0x12, 0x13, 0x00 },
    { 0x10, 0x18, 0x14, 0x14, 0x12, 0x12, 0x11, 0x00 },
    { 0x12, 0x15, 0x15, 0x15, 0x15, 0x15, 0x12, 0x00 },
    { 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x00 },
    { 0x12, 0x15, 0x11, 0x11, 0x12, 0x14, 0x17, 0x00 },
}};

struct SettingKnob { int setting; const char* hint; };

// In the knob order of the layout table; the seventh knob is the input gain.
constexpr SettingKnob settingKnobTable[6] = {
    { OrnEngine::transpose, "TRANSPOSE" },
    { OrnEngine::vibratoDepth, "VIBRATO" },
    { OrnEngine::glideDepth, "GLIDE" },
    { OrnEngine::breathCurve, "BREATH CURVE" },
    { OrnEngine::tuning, "TUNE Hz" },
    { OrnEngine::outputLevel, "OUTPUT LEVEL" },
};

// Keeps refresh from pulling a knob out of the user's hand, and makes a hint sticky for as long as
// the drag lasts.
bool isMouseHeld (const juce::Component& c) { return c.isMouseButtonDown(); }

// In these modes the VALUE slider sets the mode's own quantity and the display belongs to the
// mode, so knob hints are held back.
bool isTemporaryMode (ZelPanelMode m) { return m == ZelPanelMode::transpose || m == ZelPanelMode::midi; }
} // namespace

//==============================================================================
/** Where the tape flows show their questions: a transparent layer over the panel that only
    its alerts' children take clicks on. */
class ZelComponent::Runtime::TapeFiles : public juce::Component
{
public:
    // The context refers to chooser and alerts, which exist by now only because they are declared
    // before flows. contextFor is static since it runs while this object is still being built.
    TapeFiles (ORNAudioProcessor& p)
        : flows (contextFor (p, chooser, alerts))
    {
        setInterceptsMouseClicks (false, true);
        setWantsKeyboardFocus (false);
    }

    // The braces fill the context by position, so the list must follow the field order of
    // OrnFlowContext. The callback keeps a reference to the processor, which therefore has to
    // outlive the flows.
    static OrnFlowContext contextFor (ORNAudioProcessor& p, OrnFileChooser& c, OrnFlowAlerts& a)
    {
        OrnFlowContext context { p.getEngine(), p.getUserBank(), c, a, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} };
        context.bankSaveFinished = [&p] (bool saved) { p.bankSaveFinished (saved); };
        return context;
    }

    // Keep this order: flows is built last and destroyed first, so the chooser and alerts it
    // refers to outlive it.
    OrnJuceFileChooser chooser;
    OrnBxFlowAlerts alerts { *this };
    OrnTapeFlows flows;
};

//==============================================================================
ZelComponent::Runtime::SettingsOverlay::SettingsOverlay (ORNAudioProcessor& p, std::function<void()> requestClose)
    : ZelPageOverlay (std::make_unique<OrnMobileLSSettingsComponent> (p))
{
    getPage().onClose = std::move (requestClose);
}

OrnMobileLSSettingsComponent& ZelComponent::Runtime::SettingsOverlay::getPage() const noexcept
{
    // The cast holds because the constructor always hands the base class a page of exactly this
    // type.
    return static_cast<OrnMobileLSSettingsComponent&> (getPageComponent());
}

ZelComponent::Runtime::ProgramOverlay::ProgramOverlay (ORNAudioProcessor& p, std::function<void()> requestClose)
    : ZelPageOverlay (std::make_unique<OrnProgramListLS> (p, false))
{
    // The page's own close action asks the holder of the overlay to close it, rather than the page
    // removing itself.
    getPage().onClose = std::move (requestClose);
}

OrnProgramListLS& ZelComponent::Runtime::ProgramOverlay::getPage() const noexcept
{
    return static_cast<OrnProgramListLS&> (getPageComponent());
}

//==============================================================================
ZelComponent::Runtime::Runtime (ZelComponent& c, ORNAudioProcessor& p)
    : component (c), processor (p), engine (p.getEngine()), model (p.getPanelState()), lcd (c.getDisplay())
{
    // Set before the timer starts, so the first tick counts the time since construction and not
    // since zero.
    lastTickMs = nowMs();
    // The model has to match the processor before the first refresh below, which draws the display
    // line from it.
    model.sync (*this);

    bxjuce::BxCharacterLcd::Layout geometry;
    geometry.rows = 1;
    lcd.setGeometry (geometry);
    const auto style = lcd.getStyle();
    lcd.setColours (style.lit, style.unlit, style.background, 0);
    lcd.setInterceptsMouseClicks (true, false);
    // Brings clicks on the display to mouseUp; the destructor has to remove the listener again
    // because the display outlives this runtime.
    lcd.addMouseListener (this, false);
    lcd.loadCharacterRom();

    // Each shape is loaded twice, at g and at g + 8. A juce::String ends at character 0, so
    // display text could not carry code 0, whereas the copy of shape 0 at 8 can be part of a line.
    for (int g = 0; g < (int) userGlyphs.size(); ++g)
    {
        lcd.setUserGlyph (g, userGlyphs[(size_t) g]);
        lcd.setUserGlyph (g + 8, userGlyphs[(size_t) g]);
    }

    // No knob is bound yet: settingKnobs is still empty, and refresh has to test inputKnob for
    // null.
    refresh();

    component.setWantsKeyboardFocus (true);
    bindButtons();

    auto& value = component.getValueSlider();
    // The slider reports a raw position in whole steps; the model turns it into the range of
    // whatever is being edited.
    value.setRange (0.0, 255.0, 1.0);
    value.onValueChange = [this] { valueSliderMoved(); };

    for (int k = 0; k < 6; ++k)
        bindSettingKnob (component.getKnob (k), settingKnobTable[k].setting, settingKnobTable[k].hint);

    bindInputKnob (component.getKnob (6));

    auto& contrast = component.getContrastKnob();
    contrast.onValueChange = [this, &contrast] { processor.setLcdContrast (juce::jlimit (0, 100, (int) contrast.getValue())); };
    // Set with a notification and only after the callback is in place, so that the knob's
    // listeners start from the stored contrast.
    contrast.setValue (processor.getLcdContrast(), juce::sendNotificationSync);

    // Started last, so that no tick meets a half-bound panel.
    startTimer (tickMs);
}

// The widgets belong to the component and stay alive when attachRuntime swaps the runtime, so
// every callback that captures this must be cleared here. The timer stops first so that no tick
// runs during the teardown.
ZelComponent::Runtime::~Runtime()
{
    stopTimer();

    component.getContrastKnob().onValueChange = nullptr;
    component.getValueSlider().onValueChange = nullptr;

    for (int i = 0; i < ZelComponent::numButtons; ++i)
    {
        auto& button = component.getPanelButton (i);
        button.onStateChange = nullptr;
        button.onClick = nullptr;
    }

    for (int k = 0; k < ZelComponent::numKnobs; ++k)
    {
        auto& knob = component.getKnob (k);
        knob.onValueChange = nullptr;
        knob.onDragStart = nullptr;
        knob.onDragEnd = nullptr;
    }

    lcd.removeMouseListener (this);

    {
        // The model lives in the processor and outlasts this runtime. Without these releases a
        // button held at this moment would stay pressed for the next runtime.
        const std::lock_guard<std::recursive_mutex> guard (model.lock);

        for (int i = 0; i < ZelComponent::numButtons; ++i)
            model.setButton (i, false, *this);
    }

    settingsOverlay.close();
    tapeFiles.reset();
    programOverlay.close();
}

//==============================================================================
void ZelComponent::Runtime::bindButtons()
{
    // Three buttons act on a complete click, sending press and release together, so they cannot be
    // held. The others follow the button's state, which lets the model see how long they are down
    // and which are down together.
    for (int i = 0; i < ZelComponent::numButtons; ++i)
    {
        auto& button = component.getPanelButton (i);
        // A button that took the focus on a click would take the computer keyboard away from the
        // panel.
        button.setWantsKeyboardFocus (false);

        if (i == ZelPanelButton::autoTune || i == ZelPanelButton::midi || i == ZelPanelButton::transpose)
        {
            button.onClick = [this, i]
            {
                if (i != ZelPanelButton::autoTune && component.isShowing())
                    component.grabKeyboardFocus();

                // Both calls happen within one click, so the model sees a press of no duration,
                // and refresh then shows the mode it led to.
                model.setButton (i, true, *this);
                model.setButton (i, false, *this);
                refresh();
            };
        }
        else
        {
            button.onStateChange = [this, i] { buttonStateChanged (i); };
        }
    }

    component.getPanelButton (ZelPanelButton::midi).setTooltip ("Click MIDI to edit program change reception with VALUE; click again to return.");
    component.getPanelButton (ZelPanelButton::write).setTooltip ("Click WRITE (W), choose BANK (1-8) and NUMBER (A S D F G H J K), then click WRITE again to store.");
    component.getPanelButton (ZelPanelButton::transpose).setTooltip ("Click TRANSPOSE (X), adjust VALUE (-24 to +24), then click again to confirm.");
    component.getPanelButton (ZelPanelButton::tape).setTooltip ("Click TAPE, then SAVE (6) to export or LOAD (8) to import an ZEL tape file. In EDIT: chord definitions.");
}

void ZelComponent::Runtime::buttonStateChanged (int button)
{
    // Mouse and computer key are two sources for one button, and the model gets their union. If
    // both hold a button and the mouse lets go, it stays down until the key is released too.
    const bool mouseDown = isHeldByMouse (button);

    // The argument true also accepts focus on a child component, so the focus is fetched only when
    // it is outside the panel altogether.
    if (mouseDown && component.isShowing() && ! component.hasKeyboardFocus (true))
        component.grabKeyboardFocus();

    model.setButton (button, mouseDown || keyDown[(size_t) button], *this);
    refresh();
    component.repaint();
}

// A button in the middle of its mouse release may still report the down state; it already counts
// as up here, otherwise the model would miss the release.
bool ZelComponent::Runtime::isHeldByMouse (int button)
{
    auto& b = component.getPanelButton (button);
    return b.getState() == juce::Button::buttonDown && ! b.isReleasingMouse();
}

// The key's half of the union described in buttonStateChanged. It does not refresh by itself; the
// next timer tick brings the display and LEDs up to date.
void ZelComponent::Runtime::setKeyDown (int button, bool down)
{
    keyDown[(size_t) button] = down;
    model.setButton (button, down || isHeldByMouse (button), *this);
}

// Forgets all keys at once, for when their release can no longer be observed. Buttons the mouse
// still holds stay pressed in the model.
void ZelComponent::Runtime::releaseKeys()
{
    keyDown.fill (false);

    for (int i = 0; i < ZelComponent::numButtons; ++i)
        model.setButton (i, isHeldByMouse (i), *this);
}

// The knob is captured by reference in its own callbacks, so it must outlive them; the component
// owns it, and the destructor clears them.
void ZelComponent::Runtime::bindSettingKnob (juce::Slider& knob, int setting, const juce::String& hintLabel)
{
    const auto& spec = OrnEngine::getSystemSettingSpec (setting);
    // The scale is the number of steps per unit: a scale of 10 gives steps of 0.1. A scale of zero
    // or less falls back to whole steps and avoids the division.
    knob.setRange (spec.minimum, spec.maximum, spec.scale > 0.0f ? 1.0 / spec.scale : 1.0);
    knob.setDoubleClickReturnValue (true, spec.defaultValue);
    // Silent, because a notification would write the value straight back to the engine.
    knob.setValue (engine.getSystemSetting (setting), juce::dontSendNotification);

    auto hint = [this, &knob, setting, hintLabel] (bool sticky)
    {
        showHint (hintLabel, settingHintValue (setting, knob.getValue()), sticky);
    };

    knob.onDragStart = [hint] { hint (true); };
    knob.onDragEnd = [hint] { hint (false); };
    knob.onValueChange = [this, &knob, setting, hint]
    {
        {
            // The block ends the lock right after the write, so sending the setting and showing
            // the hint do not hold it.
            const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
            engine.setSystemSetting (setting, (float) knob.getValue());
        }

        processor.sendSystemSetting (setting);
        engine.setSelectedSystemSetting (setting);
        // Sticky during a drag, after which onDragEnd shows the hint once more with the one-second
        // limit. A change without a held button, such as a wheel turn, gets the limit at once.
        hint (isMouseHeld (knob));
    };

    // Registers the knob with refresh, which from now on follows changes of the setting made
    // elsewhere.
    settingKnobs.push_back ({ &knob, setting });
}

// Unlike the other six, this knob edits a parameter of the program and not a system setting, so
// its changes go through writeHostParameter and are reported to the host.
void ZelComponent::Runtime::bindInputKnob (juce::Slider& knob)
{
    inputKnob = &knob;
    knob.setRange (engine.getParameterMin (param::extGain), engine.getParameterMax (param::extGain), 1.0);
    knob.setDoubleClickReturnValue (true, engine.getParameterDefault (param::extGain));
    knob.setValue (engine.getParameter (param::extGain), juce::dontSendNotification);

    auto hint = [this, &knob] (bool sticky) { showHint ("INPUT dB", juce::String (juce::roundToInt (knob.getValue())), sticky); };

    knob.onDragStart = [hint] { hint (true); };
    knob.onDragEnd = [hint] { hint (false); };
    knob.onValueChange = [this, &knob, hint]
    {
        writeHostParameter (param::extGain, (int) knob.getValue());
        processor.sendProgramParameter (param::extGain);
        engine.setSelectedParameter (param::extGain);
        hint (isMouseHeld (knob));
    };
}

// Transposition reads as a note name and tuning keeps one decimal, for example 442.0; other
// settings are rounded to whole numbers.
juce::String ZelComponent::Runtime::settingHintValue (int setting, double value)
{
    if (setting == OrnEngine::transpose)
        return noteNameText ((int) value);

    if (setting == OrnEngine::tuning)
        return juce::String (value, 1);

    return juce::String (juce::roundToInt (value));
}

// Passes a slider move to the model only when it leaves the dead band, so that jitter or a
// leftover position does not change a value.
void ZelComponent::Runtime::valueSliderMoved()
{
    const int position = juce::jlimit (0, 255, (int) component.getValueSlider().getValue());

    {
        const std::lock_guard<std::recursive_mutex> guard (model.lock);

        // The move must exceed the band. After the first accepted move the band is 1, so from
        // position 100 a move to 101 is ignored and one to 102 is taken. While a message shows,
        // the position is not even recorded.
        if (! model.isMessageShowing() && std::abs (position - model.valuePosition) > model.valueDeadBand)
        {
            model.valuePosition = position;
            model.valueDeadBand = 1;

            // In the other modes the position is still remembered, but no value changes.
            if (model.mode == ZelPanelMode::edit || isTemporaryMode (model.mode))
                model.adjustValue (0, position, *this);
        }
    }

    refresh();
    component.repaint();
}

//==============================================================================
void ZelComponent::Runtime::timerCallback()
{
    const double now = nowMs();
    // The model counts whole milliseconds. Adding only the whole part to lastTickMs carries the
    // fraction over: after 10.7 ms the model gets 10 and the remaining 0.7 counts towards the next
    // tick, so its clock does not drift.
    const int elapsed = (int) (now - lastTickMs);
    lastTickMs += elapsed;

    // Sync comes first, so that time advances on a model that already knows of a program changed
    // elsewhere.
    model.sync (*this);
    model.advance (elapsed, *this);

    // The display, the LEDs and the knobs repaint themselves when they change; the panel
    // picture under them never does, so it is not redrawn 100 times a second.
    refresh();
}

void ZelComponent::Runtime::showHint (const juce::String& label, const juce::String& value, bool sticky)
{
    // Builds exactly 16 characters with at least one space between label and value. For VIBRATO
    // and 12, the label may take 13 characters, is padded to 14, and the value fills the last two.
    // A value of 15 characters leaves no room for the label.
    const auto v = value.trim().substring (0, 15);
    hintText = label.substring (0, 15 - v.length()).paddedRight (' ', 16 - v.length()) + v;
    hintSticky = sticky;
    // Set for sticky hints too, though isHintShowing ignores it until a later call clears the
    // flag.
    hintUntilMs = nowMs() + hintHoldMs;
    refresh();
}

// A temporary mode or a running auto tune only covers the hint; the text is kept, so a sticky one
// comes back afterwards.
bool ZelComponent::Runtime::isHintShowing (double now) const
{
    return ! isTemporaryMode (model.mode) && model.autoTuneRemainingMs <= 0 && hintText.isNotEmpty()
           && (hintSticky || now < hintUntilMs);
}

// Brings everything visible in line with the model, processor and engine. It can be called at any
// time and as often as needed, since it only copies state and leaves alone any knob the mouse
// holds.
void ZelComponent::Runtime::refresh()
{
    // One lock over the whole pass keeps display, cursor and LEDs showing the same moment. It is
    // recursive, so code called from here may take it again on this thread.
    const std::lock_guard<std::recursive_mutex> guard (model.lock);
    const double now = nowMs();

    auto& contrast = component.getContrastKnob();
    if (! isMouseHeld (contrast))
        contrast.setValue (processor.getLcdContrast(), juce::sendNotificationSync);

    // Set silently here and in the loop below: a notification would run the knob's own callback,
    // which writes the value back and puts up a hint nobody asked for.
    if (inputKnob != nullptr && ! isMouseHeld (*inputKnob))
        inputKnob->setValue (engine.getParameter (param::extGain), juce::dontSendNotification);

    for (auto& [knob, setting] : settingKnobs)
        if (! isMouseHeld (*knob))
            knob->setValue (engine.getSystemSetting (setting), juce::dontSendNotification);

    const bool hint = isHintShowing (now);
    const auto line = hint ? hintText : model.renderLine (*this);
    // The pointer reads from the text held by line, which therefore has to stay in scope until the
    // loop is done.
    auto p = line.getCharPointer();

    for (int c = 0; c < lcd.getGeometry().columns; ++c)
    {
        // At the end of the text the pointer stays put and the remaining cells become spaces, so a
        // short line also erases what was there before.
        const int code = p.isEmpty() ? ' ' : (int) p.getAndAdvance();

        // Only a changed cell causes a repaint; this runs on each tick and usually finds nothing
        // to draw.
        if (lcd.getCharacter (c) != code)
        {
            lcd.setCharacter (c, code);
            lcd.repaint();
        }
    }

    bxjuce::BxCharacterLcd::CursorState cursor;
    // A negative column means no cursor. It is also hidden under a hint, whose text has nothing to
    // do with the edit position. The column is still raised to 0 so that the display gets a valid
    // one.
    const int column = model.getCursorColumn();
    const bool showCursor = column >= 0 && ! hint;
    cursor.column = juce::jmax (0, column);
    cursor.steadyKind = showCursor ? bxjuce::BxCharacterLcd::underline : bxjuce::BxCharacterLcd::noCursor;
    lcd.setCursor (cursor);

    refreshLeds (now);
}

void ZelComponent::Runtime::refreshLeds (double now)
{
    const auto edit = getEditProgram();
    const bool editing = model.mode == ZelPanelMode::edit;
    // Bit 3 of the row picks the source: row 3 gives 0 and belongs to the first, row 11 gives 8
    // and belongs to the second.
    const bool firstSource = (model.editRow & 8) == 0;

    // While editing, LEDs 0 and 1 tell which source is being edited, so exactly one is lit.
    // Otherwise each is lit when its source's output level in the edit program is not zero.
    component.getLed (0).setValue ((editing ? firstSource : edit.values[(size_t) sourceLevelPanelIndex[0]] != 0) ? 1.0f : 0.0f);
    component.getLed (1).setValue ((editing ? ! firstSource : edit.values[(size_t) sourceLevelPanelIndex[1]] != 0) ? 1.0f : 0.0f);

    // Even phases are lit. With a phase of 400 ms, 0 to 399 ms after the start is lit, 400 to 799
    // is dark, and 950 falls in phase 2 and is lit again.
    auto blinkLit = [now] (double start) { return ((int) std::floor ((now - start) / ledBlinkMs) & 1) == 0; };

    bool writeLit = false;

    if (model.mode == ZelPanelMode::write)
    {
        // A negative bank or number has not been chosen yet. Blinking means that storing cannot go
        // ahead; a steady light means the choice is complete and the memory is writable.
        const bool incomplete = model.writeBank < 0 || model.writeNumber < 0 || isMemoryProtected();

        // The start is taken only on entering the blinking state, so it always begins lit. Taking
        // it on every refresh would hold the LED in phase 0 and it would never go dark.
        if (incomplete && ! writeBlinking)
            writeBlinkStartMs = now;

        writeBlinking = incomplete;
        writeLit = incomplete ? blinkLit (writeBlinkStartMs) : true;
    }
    else
    {
        writeBlinking = false;
    }

    component.getLed (2).setValue (writeLit ? 1.0f : 0.0f);

    bool transposeLit;

    if (model.mode == ZelPanelMode::transpose)
    {
        if (! transposeBlinking)
            transposeBlinkStartMs = now;

        transposeBlinking = true;
        transposeLit = blinkLit (transposeBlinkStartMs);
    }
    else
    {
        transposeBlinking = false;
        // Outside the mode the LED is steady and reminds the player that a transposition is in
        // force.
        transposeLit = getTranspose() != 0;
    }

    component.getLed (3).setValue (transposeLit ? 1.0f : 0.0f);
}

void ZelComponent::Runtime::mouseUp (const juce::MouseEvent& e)
{
    // A drag that ends on the display is not a click and opens nothing.
    if (e.eventComponent != &lcd || e.mouseWasDraggedSinceMouseDown())
        return;

    if (component.onDisplayClick)
        component.onDisplayClick();
    else
        showProgramOverlay();
}

void ZelComponent::Runtime::showSettingsOverlay()
{
    settingsOverlay.open (component, [this] (std::function<void()> requestClose)
    {
        return std::make_unique<SettingsOverlay> (processor, std::move (requestClose));
    });
}

void ZelComponent::Runtime::showProgramOverlay()
{
    // The holder supplies the close request, and the factory passes it on to the page's onClose.
    programOverlay.open (component, [this] (std::function<void()> requestClose)
    {
        return std::make_unique<ProgramOverlay> (processor, std::move (requestClose));
    });
}

//==============================================================================
void ZelComponent::Runtime::startTape (bool exporting)
{
    // The flow starts from a later message, when the call that asked for it has returned. By then
    // the component may be gone or its runtime replaced, so the lambda keeps a SafePointer and
    // looks the runtime up again instead of capturing this.
    juce::Component::SafePointer<ZelComponent> safe (&component);

    juce::MessageManager::callAsync ([safe, exporting]
    {
        if (safe == nullptr || safe->getRuntime() == nullptr)
            return;

        auto& self = *safe->getRuntime();

        // Created on first use and then kept, because the flows go on after this function returns
        // and need their chooser and alerts.
        if (self.tapeFiles == nullptr)
        {
            self.tapeFiles = std::make_unique<TapeFiles> (self.processor);
            safe->addAndMakeVisible (*self.tapeFiles);
        }

        self.tapeFiles->setBounds (safe->getLocalBounds());
        // Raised above anything added to the panel since, without taking the keyboard focus.
        self.tapeFiles->toFront (false);

        if (exporting)
            self.tapeFiles->flows.exportTape();
        else
            self.tapeFiles->flows.importTape();
    });
}

void ZelComponent::Runtime::startTapeExport() { startTape (true); }
void ZelComponent::Runtime::startTapeImport() { startTape (false); }

//==============================================================================
int ZelComponent::Runtime::parameterForPanelIndex (int panelIndex) noexcept
{
    return panelIndex >= 0 && panelIndex < ZelPanelProgram::numValues ? parameterMap[panelIndex] : -1;
}

ZelPanelProgram ZelComponent::Runtime::programToPanel (const ProgramRecord& record)
{
    ZelPanelProgram panel;

    // Panel values are the program's, except that FREQ is shifted to start at zero: -12 becomes 0
    // and +24 becomes 36. applyPanelProgram undoes the shift.
    for (int i = 0; i < ZelPanelProgram::numValues; ++i)
        panel.values[(size_t) i] = record.getValue (parameterMap[i]) + (isFreq (i) ? freqOffset : 0);

    // The bytes after the name's NUL are left over from older names: they are no part of it.
    for (int k = 0; k < ZelPanelProgram::nameLength && record.name()[k] != 0; ++k)
        panel.name[(size_t) k] = (char) record.name()[k];

    return panel;
}

int ZelComponent::Runtime::getCurrentProgram() { return engine.getCurrentProgramIndex(); }
int64_t ZelComponent::Runtime::getReloadCounter() { return processor.getReloadCounter(); }
ZelPanelProgram ZelComponent::Runtime::getEditProgram() { return programToPanel (engine.getEditBuffer()); }
// The saved record of the current slot, whereas getEditProgram returns the edit buffer with
// changes not yet stored.
ZelPanelProgram ZelComponent::Runtime::getStoredProgram() { return programToPanel (engine.getProgramRecord (getCurrentProgram())); }

// Returns false for an index without a parameter and then leaves both outputs untouched. The
// limits carry the same FREQ shift as the values, so the model can compare them directly.
bool ZelComponent::Runtime::getParameterRange (int panelIndex, int& minimum, int& maximum)
{
    const int parameter = parameterForPanelIndex (panelIndex);

    if (parameter < 0)
        return false;

    const int offset = isFreq (panelIndex) ? freqOffset : 0;
    minimum = engine.getParameterMin (parameter) + offset;
    maximum = engine.getParameterMax (parameter) + offset;
    return true;
}

// Takes the value in program units, without the panel's FREQ shift, and limits it to the
// parameter's range.
void ZelComponent::Runtime::writeHostParameter (int parameter, int value)
{
    if (parameter < 0 || parameter >= OrnEngine::numParameters)
        return;

    value = juce::jlimit (engine.getParameterMin (parameter), engine.getParameterMax (parameter), value);

    // Stopping here spares the host an empty gesture when nothing changes.
    if (value == engine.getParameter (parameter))
        return;

    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[parameter]);

    if (ranged == nullptr)
        return;

    // The gesture marks the write as one complete user edit for the host, which expects the value
    // normalised to 0..1.
    ranged->beginChangeGesture();
    ranged->setValueNotifyingHost (ranged->convertTo0to1 ((float) value));
    ranged->endChangeGesture();
}

void ZelComponent::Runtime::applyPanelProgram (const ZelPanelProgram& panel)
{
    // Only differences from the edit program are written, so one changed value does not touch the
    // other parameters. Both sides are in panel units here; the shift comes off just before
    // writing.
    const auto current = getEditProgram();

    for (int i = 0; i < ZelPanelProgram::numValues; ++i)
    {
        if (panel.values[(size_t) i] == current.values[(size_t) i])
            continue;

        const int value = panel.values[(size_t) i] - (isFreq (i) ? freqOffset : 0);
        writeHostParameter (parameterMap[i], value);

        // One width bends both ways.
        if (i == bendWidthPanelIndex)
            writeHostParameter (param::bendUp, value);
    }

    // The panel's name may be padded with spaces, which are cut off before it becomes the
    // program's name.
    if (panel.name != current.name)
        processor.changeProgramName (getCurrentProgram(), juce::String (panel.name.c_str()).trimEnd());
}

void ZelComponent::Runtime::selectProgram (int index) { processor.setCurrentProgram (index); }
bool ZelComponent::Runtime::isMemoryProtected() { return engine.isWriteProtected(); }
int ZelComponent::Runtime::getTranspose() { return (int) engine.getSystemSetting (OrnEngine::transpose); }
bool ZelComponent::Runtime::isProgramChangeEnabled() { return ! juce::exactlyEqual (engine.getSystemSetting (OrnEngine::receiveProgramChange), 0.0f); }

void ZelComponent::Runtime::setProgramChangeEnabled (bool on)
{
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.setSystemSetting (OrnEngine::receiveProgramChange, on ? 1.0f : 0.0f);
    }

    processor.sendSystemSetting (OrnEngine::receiveProgramChange);
}

void ZelComponent::Runtime::restartAnalogWarmUp() { engine.restartWarmUp(); }

bool ZelComponent::Runtime::storeProgram (int index)
{
    // Held across both steps, so that the stored slot and the current program index change
    // together.
    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());

    // A protected bank keeps everything as it was: no slot, no current program, no host report.
    if (! engine.storeProgram (index))
        return false;

    engine.setCurrentProgramIndex (index);
    return true;
}

void ZelComponent::Runtime::setTranspose (bool on, int semitones)
{
    int value = on ? semitones : 0;

    // An out-of-range value becomes no transposition rather than the nearest limit: 30 gives 0,
    // not 24.
    if (value < -24 || value > 24)
        value = 0;

    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
    engine.setSystemSetting (OrnEngine::transpose, (float) value);
}

// One clock for ticks, hints and blinking, so their times can be compared; it measures elapsed
// time, not the time of day.
double ZelComponent::Runtime::nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
