/*
 * Builds a page of three reset buttons from a table, whose slots are the ones handleButtonClick()
 * in the settings base compares a click with before it asks for confirmation.
 */
#include "OrnMobileResetSettingsComponent.h"

namespace
{
using S = OrnSettingsComponentBase;
using K = OrnSettingsControlRow;

const std::vector<OrnSettingsControlRow> layout = {
    { K::textButton, "ALL PROGRAMS",          16, 16, 288, 24, S::resetProgramsButton },
    { K::textButton, "MIDI CONTROL SETTINGS", 16, 56, 288, 24, S::resetMidiButton },
    { K::textButton, "ALL SETTINGS",          16, 96, 288, 24, S::resetSettingsButton },
};
} // namespace

OrnMobileResetSettingsComponent::OrnMobileResetSettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsPage (p, layout, false)
{
}
