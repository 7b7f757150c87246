/*
 * Describes the MIDI settings page as a table and passes it to the base page, which supplies all
 * behaviour. The slot in a row ties a control to its setting, while rows without one are plain
 * captions.
 */
#include "OrnMobileMidiSettingsComponent.h"

namespace
{
using S = OrnSettingsComponentBase;
using K = OrnSettingsControlRow;

// The rows are not in screen order: VIB DEPTH at y = 112 comes after the pitch-bend toggle at 144.
// Captions end at 16 + 104 = 120, where the combos begin, and those end at 304, level with the
// full-width rows.
const std::vector<OrnSettingsControlRow> layout = {
    { K::label,      "BREATH CC",                       16,  16, 104, 24 },
    { K::combo,      "",                               120,  16, 184, 24, S::breathCcCombo },
    { K::label,      "GLIDE CC",                        16,  48, 104, 24 },
    { K::combo,      "",                               120,  48, 184, 24, S::glideCcCombo },
    { K::label,      "VIBRATO CC",                      16,  80, 104, 24 },
    { K::combo,      "",                               120,  80, 184, 24, S::vibratoCcCombo },
    { K::toggle,     "RECEIVE PROGRAM CHANGE",          16, 176, 288, 24, S::receiveProgramChangeToggle },
    { K::combo,      "",                                16, 280, 288, 24, S::remoteDeviceCombo },
    { K::textButton, "OPEN BLUETOOTH MIDI SETTINGS...", 16, 216, 288, 24, S::bluetoothMidiButton },
    { K::toggle,     "USE PITCH BEND AS VIBRATO",       16, 144, 288, 24, S::pitchBendAsVibratoToggle },
    { K::bxSlider,   "",                               120, 112, 184, 24, S::vibDepthSlider, 0, 100, 1, 40, 15, 0, true },
    { K::label,      "VIB DEPTH",                       16, 112, 104, 24 },
    { K::label,      "ORK8810M REMOTE",                 16, 256, 288, 24, S::remoteHeadingLabel },
};
} // namespace

OrnMobileMidiSettingsComponent::OrnMobileMidiSettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsPage (p, layout, true)
{
}
