/*
 * Supplies the tall arrangement of the settings shell, with the tabs under the page, as a table of
 * child bounds.
 */
#include "OrnMobilePTSettingsComponent.h"

namespace
{
using S = OrnSettingsComponentBase;

// The page area covers y = 96 to 416 and the tabs begin 16 pixels lower, at 432. Their last row
// ends at 512 + 32 = 544, inside the height of 568.
const std::vector<OrnSettingsShell::Child> layout = {
    { S::closeButton, "X",      { 16, 16, 32, 32 } },
    { S::titleLabel,  nullptr,  { 16, 56, 288, 32 } },
    { S::pageArea,    nullptr,  { 0, 96, 320, 320 } },
    { S::midiTab,     "MIDI",   { 16, 432, 88, 32 } },
    { S::audioTab,    "AUDIO",  { 116, 432, 88, 32 } },
    { S::tuningTab,   "TUNING", { 216, 432, 88, 32 } },
    { S::uiTab,       "UI",     { 16, 472, 88, 32 } },
    { S::resetTab,    "RESET",  { 116, 472, 88, 32 } },
    { S::cloudTab,    "CLOUD",  { 216, 472, 88, 32 } },
    { S::miscTab,     "MISC",   { 16, 512, 88, 32 } },
    { S::testTab,     "TEST",   { 116, 512, 88, 32 } },
};
} // namespace

OrnMobilePTSettingsComponent::OrnMobilePTSettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsShell (p, layout, 320, 568)
{
}
