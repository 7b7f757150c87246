#pragma once

#include "OrnSectionEditor.h"

/** Section 5: the exciter, doubling, delay and reverb of the effect chain. */
class OrnMobileFxEditor final : public OrnSectionEditor
{
public:
    OrnMobileFxEditor (ORNAudioProcessor& processor, int sourceIndex);

    /** parameter[0] holds (module << 8) | local index: the knobs follow the engine's module bases. */
    static const std::vector<OrnSectionKnobRow>& rows();
};
