#pragma once

#include <cstdint>

/** The voice's constant tables that other code (the program migration) reads as well, kept in
    one place so that the voice and the migration can never disagree. Each has one entry per
    position 0..100 of a program knob. */
namespace VoiceTables
{
    constexpr int numKnobSteps = 101;

    /** Attack increment and linear decrement of an envelope per 3 ms step, 16-bit scale. */
    extern const uint16_t envelopeIncrements[numKnobSteps];

    /** Exponential decay multiplier of an envelope per 3 ms step, 16-bit scale. */
    extern const uint16_t envelopeMultipliers[numKnobSteps];

    /** Filter cutoff of each VCF FREQ position, on the voice's filter-note scale. */
    extern const float vcfFrequencies[numKnobSteps];
}
