/*
 * Describes a small settings page as a table of three rows and leaves its building and behaviour
 * to the base page.
 */
#include "OrnMobileIcloudSettingsComponent.h"

namespace
{
using S = OrnSettingsComponentBase;
using K = OrnSettingsControlRow;

// The combo ends at 16 + 184 = 200, 16 pixels before the button.
const std::vector<OrnSettingsControlRow> layout = {
    { K::label,      "PRESET SAVE LOCATION", 16, 16, 288, 24, S::noSlot, 0, 0, 0, 0, 17 },
    { K::combo,      "",                     16, 48, 184, 24, S::saveLocationCombo },
    { K::textButton, "SIGNOUT",             216, 48,  88, 24, S::signOutButton },
};
} // namespace

OrnMobileIcloudSettingsComponent::OrnMobileIcloudSettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsPage (p, layout, false)
{
}
