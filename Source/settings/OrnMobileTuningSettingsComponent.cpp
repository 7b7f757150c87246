/*
 * Builds a page of sliders and toggles from a table of rows and leaves its behaviour to the base
 * classes. The slots link a row to a setting: the settings base looks them up both when the player
 * edits a control and when the engine reports a value. The three smoothing toggles share one
 * setting, while each bypass toggle has its own.
 */
#include "OrnMobileTuningSettingsComponent.h"

namespace
{
using S = OrnSettingsComponentBase;
using K = OrnSettingsControlRow;

// Each slider steps by what the setting's remote echo carries (A4 in tenths of a hertz), so a
// value set here comes back from the echo unchanged.
const std::vector<OrnSettingsControlRow> layout = {
    { K::label,    "TUNING",            16,   8,  64, 24 },
    { K::bxSlider, "",                 112,   8, 160, 24, S::tuningSlider, 435, 445, 0.1, 60, 15, 0, true },
    { K::label,    "Hz",               272,   8,  32, 24 },
    { K::label,    "A4 =",              72,   8,  40, 24 },
    { K::bxSlider, "",                  64, 192, 240, 24, S::smoothingTimeSlider, 0, 100, 1, 64, 15, 0, true },
    { K::label,    "TIME",              16, 192,  40, 24 },
    { K::toggle,   "LPF",              152, 160,  64, 24, S::smoothingLpfButton },
    { K::toggle,   "LINEAR",           224, 160,  80, 24, S::smoothingLinearButton },
    { K::label,    "BREATH SMOOTHING",  16, 136, 288, 24 },
    { K::label,    "TYPE",              16, 160,  40, 24 },
    { K::label,    "TRANSPOSE",         16,  40,  88, 24 },
    { K::bxSlider, "",                  96,  40, 208, 24, S::transposeSlider, -24, 24, 1, 60, 15, 0, true },
    { K::label,    "BYPASS FX",         16, 224, 288, 24 },
    { K::toggle,   "EXCITER",           16, 248, 136, 24, S::bypassExciterToggle },
    { K::toggle,   "DOUBLING",         168, 248, 136, 24, S::bypassDoublingToggle },
    { K::toggle,   "DELAY",             16, 280, 136, 24, S::bypassDelayToggle },
    { K::toggle,   "REVERB",           168, 280, 136, 24, S::bypassReverbToggle },
    { K::label,    "ANALOG",            16,  72,  64, 24 },
    { K::bxSlider, "",                  96,  72, 208, 24, S::analogSlider, 0, 100, 1, 60 },
    { K::toggle,   "ZEL",               72, 160,  64, 24, S::smoothingZelButton },
    { K::label,    "NOISE",             16, 104,  64, 24 },
    { K::bxSlider, "",                  96, 104, 208, 24, S::noiseSlider, 0, 100, 1, 60 },
};
} // namespace

// The order of the table is not the order on screen, since the coordinates place a row: ZEL comes
// late in the table but sits at x 72, left of LPF at 152 and LINEAR at 224.
OrnMobileTuningSettingsComponent::OrnMobileTuningSettingsComponent (ORNAudioProcessor& p)
    : OrnSettingsPage (p, layout, true)
{
}
