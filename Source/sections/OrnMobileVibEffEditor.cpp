/*
 * Lays out vibrato depths, bend ranges, the envelope trigger and the filter type on one page. The
 * vibrato knobs come from a table, the others from single rows, and the trigger is a button with a
 * lamp. Controls are created first and bound afterwards, with finishSection as the last step.
 */
#include "OrnMobileVibEffEditor.h"

namespace param = ork::param;

OrnMobileVibEffEditor::OrnMobileVibEffEditor (ORNAudioProcessor& p, int sourceIndex)
    : OrnSectionEditor (p, sourceIndex, false, "VIBRATO", { "MobileVibEffBack_png" })
{
    const std::vector<OrnSectionKnobRow> vibrato = {
        { "VCO", { 0, 24, 72, 24 },   { 10, 50, 52, 52 },  param::vibPitch, true },
        { "VCF", { 72, 24, 72, 24 },  { 82, 50, 52, 52 },  param::vibVcf, true },
        { "VCA", { 144, 24, 72, 24 }, { 154, 50, 52, 52 }, param::vibVca, true },
        { "PW",  { 216, 24, 72, 24 }, { 226, 50, 52, 52 }, param::vibWidth, true },
    };
    // Kept as single rows so that each knob can be created at its own point among the labels and
    // the trigger, and bound in a different order.
    const OrnSectionKnobRow down   { "DOWN",   { 72, 136, 72, 24 },  { 82, 162, 52, 52 },  param::bendDown, true };
    const OrnSectionKnobRow filter { "FILTER", { 216, 136, 72, 24 }, { 226, 162, 52, 52 }, param::filterType, true };
    const OrnSectionKnobRow up     { "UP",     { 0, 136, 72, 24 },   { 10, 162, 52, 52 },  param::bendUp, true };

    const auto vib = addKnobs (vibrato);
    const auto downKnob = addKnobs ({ down });
    addLabel ("TRIGGER", { 148, 136, 64, 24 });
    trigger = &addSquareButton ({ 156, 176, 48, 32 }, true);
    auto& lamp = addLamp ({ 172, 165, 16, 6 });
    const auto filterKnob = addKnobs ({ filter });
    addLabel ("EFFECT", { 144, 112, 144, 24 }, 20.0f);
    addLabel ("BEND", { 8, 112, 128, 24 }, 20.0f);
    const auto upKnob = addKnobs ({ up });

    for (size_t i = 0; i < vibrato.size(); ++i)
        bind (vib[i], vibrato[i]);

    bind (downKnob[0], down);
    bind (upKnob[0], up);
    bind (filterKnob[0], filter);
    // Lamp and button are registered for the same parameter.
    registerParameterLed (&lamp, param::egTrigger);
    registerParameterButton (trigger, param::egTrigger);

    finishSection();
}
