/*
 * Supplies the wide arrangement of the settings shell as a table of child bounds; the shell class
 * does the rest.
 */
#include "OrnMobileLSSettingsComponent.h"

namespace
{
using S = OrnSettingsComponentBase;

// The page area starts at 248, 16 pixels after the right-hand tabs end at 128 + 104 = 232, and
// fills the width: 248 + 320 = 568.
const std::vector<OrnSettingsShell::Child> layout = {
    { S::closeButton, "X",      { 16, 16, 32, 32 } },
    { S::titleLabel,  nullptr,  { 56, 16, 176, 32 } },
    { S::pageArea,    nullptr,  { 248, 0, 320, 320 } },
    { S::midiTab,     "MIDI",   { 16, 72, 104, 32 } },
    { S::audioTab,    "AUDIO",  { 128, 72, 104, 32 } },
    { S::tuningTab,   "TUNING", { 16, 112, 104, 32 } },
    { S::uiTab,       "UI",     { 128, 112, 104, 32 } },
    { S::resetTab,    "RESET",  { 16, 152, 104, 32 } },
    { S::cloudTab,    "CLOUD",  { 128, 152, 104, 32 }, false },
    { S::miscTab,     "MISC",   { 16, 192, 104, 32 } },
    { S::testTab,     "TEST",   { 128, 192, 104, 32 } },
};
} // namespace

OrnMobileLSSettingsComponent::OrnMobileLSSettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsShell (p, layout, 568, 320)
{
}
