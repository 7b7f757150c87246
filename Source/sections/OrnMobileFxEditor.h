#pragma once

#include "OrnSectionEditor.h"

/** Section 5: the exciter, doubling, delay and reverb of the effect chain. */
class OrnMobileFxEditor final : public OrnSectionEditor
{
public:
    OrnMobileFxEditor (ORNAudioProcessor& processor, int sourceIndex);

    static const std::vector<OrnSectionKnobRow>& rows();
};
