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
inline const std::vector<Edits>& rarePaths()
{
    static const std::vector<Edits> paths = {
        { { 5, 1 } }, { { 6, 60 } }, { { 12, 70 }, { 38, 50 } },
        { { 2, 2 }, { 33, 3 }, { 27, 50 }, { 58, 40 }, { 3, 30 } },
        { { 11, 90 }, { 37, 70 }, { 29, 50 }, { 55, -40 } },
        { { 83, 3 } }, { { 83, 2 }, { 82, 0 } }, { { 83, 1 }, { 82, 0 } }, { { 83, 1 }, { 82, 40 } },
        { { 63, 1 } }, { { 63, 2 } }, { { 63, 3 } },
        { { 19, 80 }, { 15, 30 }, { 16, 40 }, { 17, 50 }, { 45, 60 }, { 4, 50 }, { 35, 40 } },
        { { 7, 0 }, { 8, 1 } }, { { 7, 30 }, { 8, 1 }, { 9, 6 } },
        { { 5, 1 }, { 6, 60 }, { 12, 70 } },
        { { 26, 50 }, { 52, -50 }, { 59, 50 }, { 60, 50 }, { 57, 0 } },
        { { 14, 60 }, { 40, 90 }, { 13, 100 }, { 39, 0 } },
        { { 11, 127 }, { 37, 127 } },
    };
    return paths;
}
} // namespace voicepaths
