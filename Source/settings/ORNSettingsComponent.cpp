/*
 * Lays out the wide settings page from a table, and adds the accuracy buttons' action and the two
 * lines between the columns. A row gives the kind of control, its text, its x, y, width and height
 * and, for a working control, the slot under which getSlot finds it again. A click comes to
 * buttonClicked, which deals with accuracy and then hands the event to the common handler. Places
 * come from the coordinates, so the rows need not follow the screen's order: the MIDI heading
 * stands after two of the rows beneath it.
 */
#include "ORNSettingsComponent.h"

namespace
{
using S = OrnSettingsComponentBase;
using K = OrnSettingsControlRow;

// Sliders step by what their remote echo carries: BAND therefore by 0.1, not finer.
const std::vector<OrnSettingsControlRow> layout = {
    { K::textButton, "X",                          24,  24,  32, 32, S::closeButton },
    { K::label,      "BREATH CC",                  64, 480,  96, 24 },
    { K::combo,      "",                          160, 480, 176, 24, S::breathCcCombo },
    { K::label,      "GLIDE CC",                   64, 520,  96, 24 },
    { K::combo,      "",                          160, 520, 176, 24, S::glideCcCombo },
    { K::label,      "MIDI",                       64, 448, 272, 24, S::noSlot, 0, 0, 0, 0, 20 },
    { K::label,      "VIBRATO CC",                 64, 560,  96, 24 },
    { K::combo,      "",                          160, 560, 176, 24, S::vibratoCcCombo },
    { K::combo,      "",                          768, 296, 208, 24, S::remoteDeviceCombo },
    { K::textButton, "BLUETOOTH MIDI SETTINGS...", 64, 720, 272, 24, S::bluetoothMidiButton },
    { K::label,      "DEVICE",                    704, 296,  64, 24, S::remoteDeviceLabel },
    { K::label,      "ORK8810M REMOTE",           704, 224, 272, 24, S::remoteHeadingLabel, 0, 0, 0, 0, 20 },
    { K::label,      "AUDIO",                      64,  32, 272, 24, S::noSlot, 0, 0, 0, 0, 20 },
    { K::textButton, "AUDIO DEVICE SETTINGS...",   64,  64, 272, 24, S::audioDeviceButton },
    { K::slider,     "",                          704, 512, 272, 24, S::apfFreqSlider, 0, 1, 0.001, 80 },
    { K::label,      "FILTER=1 APF FREQ",         704, 496, 272, 24, S::apfFreqLabel },
    { K::slider,     "",                          704, 544, 272, 24, S::apfResoSlider, 0, 1, 0.001, 80 },
    { K::label,      "FILTER=1 APF RESONANCE",    704, 528, 272, 24, S::apfResoLabel },
    { K::slider,     "",                          384, 168, 272, 24, S::smoothingTimeSlider, 0, 100, 1, 60 },
    { K::label,      "SMOOTHING TIME",            384, 136, 272, 24 },
    { K::label,      "TEST",                      704, 480, 272, 24, S::testHeadingLabel, 0, 0, 0, 0, 20 },
    { K::slider,     "",                          704, 608, 272, 24, S::bpfFreqSlider, 100, 1000, 1, 80 },
    { K::label,      "FILTER=2 BPF FREQ",         704, 592, 272, 24, S::bpfFreqLabel },
    { K::slider,     "",                          704, 576, 272, 24, S::apfGainSlider, -30, 30, 0.1, 80 },
    { K::label,      "FILTER=1 APF GAIN",         704, 560, 272, 24, S::apfGainLabel },
    { K::slider,     "",                          704, 640, 272, 24, S::bpfBandSlider, 0.1, 3, 0.1, 80 },
    { K::label,      "FILTER=2 BPF BANDWIDTH",    704, 624, 272, 24, S::bpfBandLabel },
    { K::slider,     "",                          704, 672, 272, 24, S::bpfGainSlider, -30, 30, 0.1, 80 },
    { K::label,      "FILTER=2 BPF GAIN",         704, 656, 272, 24, S::bpfGainLabel },
    { K::label,      "SMOOTHING METHOD",          384,  64, 272, 24 },
    { K::toggle,     "LPF",                       480,  96,  80, 24, S::smoothingLpfButton },
    { K::toggle,     "LINEAR",                    568,  96,  88, 24, S::smoothingLinearButton },
    { K::toggle,     "RECEIVE PROGRAM CHANGE",     64, 680, 272, 24, S::receiveProgramChangeToggle },
    { K::label,      "USER INTERFACE",            704,  32, 272, 24, S::noSlot, 0, 0, 0, 0, 20 },
    { K::toggle,     "VERTICAL",                  856,  88, 120, 24, S::knobLinearButton },
    { K::toggle,     "ROTARY",                    704,  88, 120, 24, S::knobRotaryButton },
    { K::label,      "KNOB MODE",                 704,  64, 168, 24 },
    { K::label,      "TUNING",                     64, 216, 272, 24, S::noSlot, 0, 0, 0, 0, 17 },
    { K::slider,     "",                          104, 248, 208, 24, S::tuningSlider, 435, 445, 0.1, 60 },
    { K::label,      "Hz",                        312, 248,  32, 24 },
    { K::label,      "A4 =",                       64, 248,  40, 24 },
    { K::textButton, "ALL PROGRAMS",              384, 368, 272, 24, S::resetProgramsButton },
    { K::label,      "RESET",                     384, 336, 272, 24, S::noSlot, 0, 0, 0, 0, 20 },
    { K::label,      "BREATH RESPONSE",           384,  32, 272, 24, S::noSlot, 0, 0, 0, 0, 20 },
    { K::textButton, "MIDI CONTROL SETTINGS",     384, 408, 272, 24, S::resetMidiButton },
    { K::textButton, "ALL SETTINGS",              384, 448, 272, 24, S::resetSettingsButton },
    { K::label,      "SAVE LOCATION",             384, 256, 272, 24, S::noSlot, 0, 0, 0, 0, 17 },
    { K::label,      "BYPASS FX",                  64, 104, 272, 24, S::noSlot, 0, 0, 0, 0, 17 },
    { K::toggle,     "EXCITER",                    64, 136, 128, 24, S::bypassExciterToggle },
    { K::toggle,     "DOUBLING",                  208, 136, 128, 24, S::bypassDoublingToggle },
    { K::toggle,     "DELAY",                      64, 168, 128, 24, S::bypassDelayToggle },
    { K::toggle,     "REVERB",                    208, 168, 128, 24, S::bypassReverbToggle },
    { K::label,      "UI MODE",                   704, 136,  72, 24, S::uiModeLabel },
    { K::combo,      "",                          776, 168, 200, 24, S::uiSizeCombo },
    { K::label,      "SIZE",                      704, 168,  72, 24, S::uiSizeLabel },
    { K::combo,      "",                          776, 136, 200, 24, S::uiModeCombo },
    { K::slider,     "",                          704, 736, 272, 24, S::vibSmoothingSlider, 1, 200, 1, 80 },
    { K::label,      "VIB SMOOTHING TIME",        704, 720, 272, 24, S::vibSmoothingLabel },
    { K::slider,     "",                          704, 704, 272, 24, S::vibReturnSlider, 0.1, 10, 0.1, 80 },
    { K::label,      "VIB RETURN SPEED",          704, 688, 272, 24, S::vibReturnLabel },
    { K::toggle,     "USE PITCH BEND AS VIBRATO",  64, 640, 272, 24, S::pitchBendAsVibratoToggle },
    { K::slider,     "",                          160, 600, 176, 24, S::vibDepthSlider, 0, 100, 1, 40 },
    { K::label,      "VIB DEPTH",                  64, 600,  96, 24 },
    { K::combo,      "",                          384, 288, 168, 24, S::saveLocationCombo },
    { K::textButton, "SIGNOUT",                   568, 264,  88, 24, S::signOutButton },
    { K::textButton, "SEND ALL PROGRAMS",         704, 336, 272, 24, S::sendAllButton },
    { K::textButton, "RECEIVE ALL PROGRAMS",      704, 376, 272, 24, S::receiveAllButton },
    { K::label,      "PRESETS",                   384, 224, 272, 24, S::noSlot, 0, 0, 0, 0, 20 },
    { K::label,      "* Only available when you connect ORK8810M\nhardware device.",
                                                  704, 248, 272, 40, S::remoteNoteLabel, 0, 0, 0, 0, 13 },
    { K::label,      "ACCURACY",                   64, 360, 272, 24, S::noSlot, 0, 0, 0, 0, 17 },
    { K::toggle,     "MEDIUM",                     64, 392,  88, 24, S::accuracyMediumButton, 0, 0, 0, 0, 15, 1 },
    { K::toggle,     "HIGH",                      160, 392,  88, 24, S::accuracyHighButton, 0, 0, 0, 0, 15, 1 },
    { K::toggle,     "MAX",                       256, 392,  88, 24, S::accuracyMaxButton, 0, 0, 0, 0, 15, 1 },
    { K::label,      "ANALOG",                     64, 288,  72, 24 },
    { K::slider,     "",                          136, 288, 200, 24, S::analogSlider, 0, 100, 1, 60 },
    { K::toggle,     "ZEL",                       384,  96,  80, 24, S::smoothingZelButton },
    { K::label,      "NOISE",                      64, 320,  72, 24 },
    { K::slider,     "",                          136, 320, 200, 24, S::noiseSlider, 0, 100, 1, 60 },
};
} // namespace

// The table has static storage and outlives the page, which gets it together with the 1024 x 768
// size that its coordinates assume. The columns start at x = 64, 384 and 704 and are 272 wide; a
// new row must keep clear of the lines painted at 360 and 680. After the slot, a slider row gives
// its range and step: the tuning slider goes from 435 to 445 by 0.1, which is 100 steps, and the
// BPF bandwidth from 0.1 to 3 by 0.1, which is 29.
ORNSettingsComponent::ORNSettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsPage (p, layout, true, 1024, 768)
{
    // SIGNOUT is disabled as well as hidden, and nothing in this class enables it again. The test
    // on the pointer lets the constructor carry on when the lookup yields nothing.
    if (auto* signOut = getSlot (signOutButton))
        signOut->setEnabled (false);
}

void ORNSettingsComponent::buttonClicked (juce::Button* button)
{
    // The accuracy numbers are written out beside their slots, so they depend neither on the
    // slots' own values nor on the order of the layout rows. A further level needs a row in the
    // layout and an entry here.
    const std::pair<Slot, int> accuracies[] = { { accuracyMediumButton, 0 }, { accuracyHighButton, 1 }, { accuracyMaxButton, 2 } };

    // The click is matched by the button's address, not by its text. The three slots hold
    // different buttons, so a click matches one entry at most: HIGH fails against the first, calls
    // setAccuracy (1) on the second and fails against the third. Other buttons pass through with
    // no match.
    for (const auto& [slot, n] : accuracies)
        if (button == getSlot (slot))
            setAccuracy (n);

    // This runs after an accuracy click too; returning early from the loop would keep those clicks
    // from the common handler.
    handleButtonClick (button);
}

void ORNSettingsComponent::paint (juce::Graphics& g)
{
    // The page's own painting has to come first, or it could cover the lines. Child controls are
    // drawn after paint and so lie over them.
    OrnSettingsPage::paint (g);
    g.setColour (juce::Colours::white);
    // The left column ends at 64 + 272 = 336 and the middle one starts at 384, so 360 is halfway
    // between. A few controls, such as MAX at 256 + 88, reach 344 and still stay 16 pixels short
    // of the line. It runs from y = 24 to 24 + 728 = 752, and being fixed it does not follow a
    // change of size.
    g.fillRect (360, 24, 1, 728);
    // Likewise halfway, between the middle column's end at 384 + 272 = 656 and the right column's
    // start at 704.
    g.fillRect (680, 24, 1, 728);
}
