/*
 * Builds a page from a table of rows whose slots the settings base uses to fill, bind and hide the
 * controls.
 */
#include "OrnMobileUISettingsComponent.h"

namespace
{
using S = OrnSettingsComponentBase;
using K = OrnSettingsControlRow;

// Apart from the two knob toggles, the rows that name a slot are in the base's hidden list. A new
// row with a slot from that list would not show either, while a row without a slot, such as KNOB
// MODE, stays visible.
const std::vector<OrnSettingsControlRow> layout = {
    { K::toggle, "LINEAR",             208,  16,  96, 24, S::knobLinearButton },
    { K::toggle, "ROTARY",             104,  16,  96, 24, S::knobRotaryButton },
    { K::label,  "KNOB MODE",           16,  16,  88, 24 },
    { K::label,  "UI MODE",             16,  48,  72, 24, S::uiModeLabel },
    { K::combo,  "",                    88,  80, 168, 24, S::uiSizeCombo },
    { K::label,  "UI SIZE",             16,  80,  72, 24, S::uiSizeLabel },
    { K::combo,  "",                    88,  48, 168, 24, S::uiModeCombo },
    { K::slider, "",                    16, 280, 288, 24, S::vibSmoothingSlider, 1, 200, 1, 80 },
    { K::label,  "VIB SMOOTHING TIME",  16, 256, 288, 24, S::vibSmoothingLabel },
    { K::slider, "",                    16, 224, 288, 24, S::vibReturnSlider, 0.1, 10, 0.1, 80 },
    { K::label,  "VIB RETURN SPEED",    16, 200, 288, 24, S::vibReturnLabel },
    { K::label,  "TEST",                16, 168, 288, 32, S::testHeadingLabel, 0, 0, 0, 0, 20 },
};
} // namespace

OrnMobileUISettingsComponent::OrnMobileUISettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsPage (p, layout, true)
{
}
