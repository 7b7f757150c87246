#pragma once

#include <memory>

class ORNAudioProcessor;
class OrnControlBindingBase;

/** The section editor of a section (0 VCO, 1 VCF, 2 VCA, 3 BREATH, 4 VIB/EFF, 5 FX, 6 MASTER,
    7 METER) on a source page; null for any other number. */
std::unique_ptr<OrnControlBindingBase> createSectionEditor (int section, ORNAudioProcessor& processor, int page);
