#pragma once

#include "OrnSectionEditor.h"

/** Section 2: one source's amplifier, its level and envelope. */
class OrnMobileVcaEditor final : public OrnSectionEditor
{
public:
    OrnMobileVcaEditor (ORNAudioProcessor& processor, int sourceIndex);

    static const std::vector<OrnSectionKnobRow>& rows();
};
