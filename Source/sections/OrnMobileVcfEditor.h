#pragma once

#include "OrnSectionEditor.h"

/** Section 1: one source's filter, its envelope and key tracking. */
class OrnMobileVcfEditor final : public OrnSectionEditor
{
public:
    OrnMobileVcfEditor (ORNAudioProcessor& processor, int sourceIndex);

    static const std::vector<OrnSectionKnobRow>& rows();
};
