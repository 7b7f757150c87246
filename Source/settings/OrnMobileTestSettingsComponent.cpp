/*
 * Builds a page of two slider groups from a table of rows. The sliders carry slots, which the
 * settings base binds to settings 9 to 14 and lists among its hidden controls. The label rows name
 * no slot, so that list does not reach them and they stay on show.
 */
#include "OrnMobileTestSettingsComponent.h"

namespace
{
using S = OrnSettingsComponentBase;
using K = OrnSettingsControlRow;

// BAND steps by 0.1, the finest step its remote echo carries; the slider spans 0.1 to 3 of the
// setting's 0.1 to 30.
const std::vector<OrnSettingsControlRow> layout = {
    { K::slider, "",          64,  40, 240, 24, S::apfFreqSlider, 0, 1, 0.001, 64 },
    { K::label,  "FREQ",      16,  40,  48, 24 },
    { K::slider, "",          64,  72, 240, 24, S::apfResoSlider, 0, 1, 0.001, 64 },
    { K::label,  "RESO",      16,  72,  48, 24 },
    { K::slider, "",          64, 168, 240, 24, S::bpfFreqSlider, 100, 1000, 1, 64 },
    { K::label,  "FREQ",      16, 168,  48, 24 },
    { K::slider, "",          64, 104, 240, 24, S::apfGainSlider, -30, 30, 0.1, 64 },
    { K::label,  "GAIN",      16, 104,  48, 24 },
    { K::slider, "",          64, 200, 240, 24, S::bpfBandSlider, 0.1, 3, 0.1, 64 },
    { K::label,  "BAND",      16, 200,  48, 24 },
    { K::slider, "",          64, 232, 240, 24, S::bpfGainSlider, -30, 30, 0.1, 64 },
    { K::label,  "GAIN",      16, 232,  48, 24 },
    { K::label,  "FILTER=1",  16,   8, 288, 24 },
    { K::label,  "FILTER=2",  16, 136, 288, 24 },
};
} // namespace

// The table is built during static initialisation, so a page must not be created before that has
// run.
OrnMobileTestSettingsComponent::OrnMobileTestSettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsPage (p, layout, true)
{
}
