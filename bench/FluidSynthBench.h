#pragma once

#include "BenchPhrase.h"

#include <vector>

/** The comparison the processor's speed is judged by: the same phrase played by FluidSynth
    (the General MIDI flute of FluidR3_GM, reverb and chorus on, one thread). Returns the
    real-time factor, or 0 when FluidSynth or the bank is missing. */
double runFluidSynthBench (const std::vector<bench::Event>& phrase, double rate, double seconds,
                           float& checksum, bench::OutputHash& hash);
