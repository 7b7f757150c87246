#pragma once

#include <utility>
#include <vector>

namespace voicepaths
{
/** Parameter edits (index, value) over the first program. */
using Edits = std::vector<std::pair<int, int>>;

/** The voice's rarer paths, each switched on over the first program: sync, wave envelope FM,
    oscillator FM, pulse waves, resonance, the breath modes, the test filters, envelopes, the
    external noise, the exact per-step path of all three FM forms at once, and both resonances
    at their top. The benchmark's list of output hashes and the voice's sound check take the same
    set, so that what one shows exact the other shows unheard. */
const std::vector<Edits>& rarePaths();
} // namespace voicepaths
