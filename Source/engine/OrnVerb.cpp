/*
 * Feeds the sum of both inputs through two banks of eight damped feedback combs, passes the sum of
 * each bank through four all-passes and mixes the result with the dry input. Lines of one kind lie
 * end to end in one pool, left-channel lanes first, each with its start, end and position. prepare
 * lays the pools out for the rate and silences them; setParameter stores a factor and has
 * updateGains derive the gains that process reads.
 */
#include "OrnVerb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace
{
    struct ParameterInfo { const char* name; int minimum, maximum, defaultValue; };

    constexpr ParameterInfo parameterInfo[OrnVerb::numParameters] = {
        { "RV:TIME", 0, 100, 70 },
        { "RV:DAMP", 0, 100, 50 },
        { "RV:WIDTH", 0, 100, 100 },
        { "RV:MIX", 0, 100, 20 },
    };

    bool isValidIndex (int index) { return index >= 0 && index < OrnVerb::numParameters; }

    // Mutually prime-ish lengths at 44.1 kHz keep the combs' echoes from piling up on each other.
    constexpr int combLengths[OrnVerb::numCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    constexpr int allPassLengths[OrnVerb::numAllPasses] = { 556, 441, 341, 225 };
    // Added before the rate is applied: the first right comb is 1116 + 23 = 1139 samples long at
    // 44.1 kHz.
    constexpr int rightSpread = 23;

    // The combs build up what they are fed: at feedback 0.98 a steady input grows by 1 / (1 -
    // 0.98) = 50 in each, which this small gain offsets.
    constexpr float inputGain = 0.015f;
    constexpr float allPassFeedback = 0.5f;

    size_t lengthAtRate (int lengthAt44k, double rate)
    {
        // Rounds down, so 1116 becomes 1214 at 48 kHz; the floor of 1 keeps a line from being
        // empty at very low rates.
        return (size_t) std::max<int64_t> (1, (int64_t) ((double) lengthAt44k * rate) / 44100);
    }
}

OrnVerb::OrnVerb()
{
    resizeLines (sampleRate);
    updateGains();
}

void OrnVerb::prepare (double rate)
{
    OrnFX::prepare (rate);
    resizeLines (rate);

    // resizeLines leaves the samples alone when the lengths stay the same, so the old tail has to
    // be cleared here.
    std::fill (std::begin (combStore), std::end (combStore), 0.0f);
    std::fill (combPool.samples.begin(), combPool.samples.end(), 0.0f);
    std::fill (allPassPool.samples.begin(), allPassPool.samples.end(), 0.0f);
}

void OrnVerb::resizeLines (double rate)
{
    // A line whose length stays keeps its position; a line that changes length starts over
    // at its beginning, and the whole pool is laid out anew.
    auto layOut = [rate] (LinePool& pool, const int* lengthsAt44k, int perChannel,
                          int32_t* position, int32_t* start, int32_t* end)
    {
        const int lanes = 2 * perChannel;
        std::vector<int32_t> lengths ((size_t) lanes);

        for (int lane = 0; lane < lanes; ++lane)
        {
            const int spread = lane < perChannel ? 0 : rightSpread;
            lengths[(size_t) lane] = (int32_t) lengthAtRate (lengthsAt44k[lane % perChannel] + spread, rate);
        }

        if (lengths == pool.lengths)
            return;

        std::vector<float> samples;
        int32_t offset = 0;

        for (int lane = 0; lane < lanes; ++lane)
        {
            const bool kept = pool.lengths.size() == lengths.size() && pool.lengths[(size_t) lane] == lengths[(size_t) lane];
            // The offset into the line must be taken before start is overwritten. While
            // pool.lengths is still empty, each lane begins at offset 0.
            const int32_t index = kept ? position[lane] - start[lane] : 0;
            start[lane] = offset;
            end[lane] = offset + lengths[(size_t) lane];
            position[lane] = offset + index;
            offset = end[lane];
        }

        samples.assign ((size_t) offset, 0.0f);
        pool.samples = std::move (samples);
        pool.lengths = std::move (lengths);
    };

    layOut (combPool, combLengths, numCombs, combPosition, combStart, combEnd);
    layOut (allPassPool, allPassLengths, numAllPasses, allPassPosition, allPassStart, allPassEnd);
}

void OrnVerb::updateGains()
{
    dryGain = dry * 2.0f;
    // wet1 is the gain of a channel's own reverb and wet2 that of the opposite one. At RV:MIX 20,
    // width 1 gives 0.6 and 0, while width 0 gives 0.3 and 0.3, the same reverb on both sides.
    wet1 = (width + 1.0f) * wet * 1.5f;
    wet2 = (1.0f - width) * wet * 1.5f;
    damp1 = damp * 0.4f;
    // RV:TIME 0..100 maps to 0.7..0.98, below 1, so the tail decays.
    feedback = room * 0.28f + 0.7f;
}

void OrnVerb::setParameter (int index, int value)
{
    if (! isValidIndex (index))
        return;

    // RV:TIME past 100 would push the comb feedback to 1 and beyond, and the tail would grow
    // without end: program bytes reach us unchecked from files and dumps, so clamp here.
    const auto& info = parameterInfo[index];
    value = std::clamp (value, info.minimum, info.maximum);
    values[index] = value;

    const float x = (float) value * 0.01f;
    switch (index)
    {
        case 0:  room = x; break;
        case 1:  damp = x; break;
        case 2:  width = x; break;
        default: wet = x; dry = 1.0f - x; break;
    }

    updateGains();
}

int OrnVerb::getParameter (int index) const            { return isValidIndex (index) ? values[index] : 0; }
int OrnVerb::getParameterMin (int index) const         { return isValidIndex (index) ? parameterInfo[index].minimum : 0; }
int OrnVerb::getParameterMax (int index) const         { return isValidIndex (index) ? parameterInfo[index].maximum : 0; }
int OrnVerb::getParameterDefault (int index) const     { return isValidIndex (index) ? parameterInfo[index].defaultValue : 0; }
const char* OrnVerb::getParameterName (int index) const { return isValidIndex (index) ? parameterInfo[index].name : ""; }

void OrnVerb::process (float* left, float* right)
{
    if (! gateOpen (*left, *right))
        return;

    const float inLeft = *left, inRight = *right;
    const float in = (inLeft + inRight) * inputGain;
    const float d1 = damp1, d2 = 1.0f - damp1, fb = feedback;
    // Taken afresh per call, as resizeLines can replace the vectors.
    float* const combLine = combPool.samples.data();
    float* const allPassLine = allPassPool.samples.data();

    // Reads and writes go to sixteen scattered places; the filters between them run as lanes.
    alignas (16) float y[numCombLanes], written[numCombLanes];

    for (int j = 0; j < numCombLanes; ++j)
        y[j] = combLine[combPosition[j]];

    for (int j = 0; j < numCombLanes; ++j)
    {
        // A one-pole low-pass inside the loop: at RV:DAMP 50, damp1 is 0.2, so 0.8 of the new
        // sample joins 0.2 of the old store. Highs lose more on each round.
        const float store = y[j] * d2 + combStore[j] * d1;
        combStore[j] = store;
        written[j] = in + store * fb;
    }

    for (int j = 0; j < numCombLanes; ++j)
        combLine[combPosition[j]] = written[j];

    for (int j = 0; j < numCombLanes; ++j)
    {
        // The lengths are not powers of two, so positions wrap by comparison instead of masking.
        const int32_t next = combPosition[j] + 1, start = combStart[j];
        combPosition[j] = next < combEnd[j] ? next : start;
    }

    // Summed in comb order, as a plain running sum would.
    float sums[2] = { 0.0f, 0.0f };
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < numCombs; ++j)
            sums[ch] += y[ch * numCombs + j];

    for (int k = 0; k < numAllPasses; ++k)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const int lane = ch * numAllPasses + k;
            const int32_t i = allPassPosition[lane], start = allPassStart[lane];
            const float b = allPassLine[i];
            // The line takes the input plus half of b before sums is replaced by this stage's
            // output, which is the next stage's input.
            allPassLine[i] = sums[ch] + b * allPassFeedback;
            allPassPosition[lane] = i + 1 < allPassEnd[lane] ? i + 1 : start;
            sums[ch] = b - sums[ch];
        }
    }

    const float outLeft = wet1 * sums[0] + wet2 * sums[1] + dryGain * inLeft;
    const float outRight = wet1 * sums[1] + wet2 * sums[0] + dryGain * inRight;

    *left = inLeft * bypassAmount + outLeft * (1.0f - bypassAmount);
    *right = inRight * bypassAmount + outRight * (1.0f - bypassAmount);

    // The gate is given the reverb before the wet gains, so RV:MIX does not change the level it
    // sees here.
    updateGate (std::max (std::abs (sums[0]), std::abs (sums[1])));
}
