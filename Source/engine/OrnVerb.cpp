#include "OrnVerb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
    constexpr int rightSpread = 23;

    constexpr float inputGain = 0.015f;
    constexpr float allPassFeedback = 0.5f;

    size_t lengthAtRate (int lengthAt44k, double rate)
    {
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

    for (auto& channel : combs)
        for (auto& comb : channel)
        {
            comb.store = 0.0f;
            std::fill (comb.buffer.begin(), comb.buffer.end(), 0.0f);
        }

    for (auto& channel : allPasses)
        for (auto& allPass : channel)
            std::fill (allPass.buffer.begin(), allPass.buffer.end(), 0.0f);
}

void OrnVerb::resizeLines (double rate)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const int spread = ch == 0 ? 0 : rightSpread;

        for (int i = 0; i < numCombs; ++i)
        {
            auto& comb = combs[ch][i];
            const auto length = lengthAtRate (combLengths[i] + spread, rate);
            if (comb.buffer.size() != length)
            {
                comb.buffer.assign (length, 0.0f);
                comb.length = (int) length;
                comb.index = 0;
            }
        }

        for (int i = 0; i < numAllPasses; ++i)
        {
            auto& allPass = allPasses[ch][i];
            const auto length = lengthAtRate (allPassLengths[i] + spread, rate);
            if (allPass.buffer.size() != length)
            {
                allPass.buffer.assign (length, 0.0f);
                allPass.length = (int) length;
                allPass.index = 0;
            }
        }
    }
}

void OrnVerb::updateGains()
{
    dryGain = dry * 2.0f;
    wet1 = (width + 1.0f) * wet * 1.5f;
    wet2 = (1.0f - width) * wet * 1.5f;
    damp1 = damp * 0.4f;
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
    float sums[2];

    // Both channels' combs are independent of each other, so the processor can overlap them.
    for (int ch = 0; ch < 2; ++ch)
    {
        float sum = 0.0f;

        for (auto& comb : combs[ch])
        {
            const int i = comb.index;
            const float y = comb.buffer[(size_t) i];
            const float store = y * d2 + comb.store * d1;
            comb.store = store;
            comb.buffer[(size_t) i] = in + store * fb;
            comb.index = i + 1 < comb.length ? i + 1 : 0;
            sum += y;
        }

        for (auto& allPass : allPasses[ch])
        {
            const int i = allPass.index;
            const float b = allPass.buffer[(size_t) i];
            allPass.buffer[(size_t) i] = sum + b * allPassFeedback;
            allPass.index = i + 1 < allPass.length ? i + 1 : 0;
            sum = b - sum;
        }

        sums[ch] = sum;
    }

    const float outLeft = wet1 * sums[0] + wet2 * sums[1] + dryGain * inLeft;
    const float outRight = wet1 * sums[1] + wet2 * sums[0] + dryGain * inRight;

    *left = inLeft * bypassAmount + outLeft * (1.0f - bypassAmount);
    *right = inRight * bypassAmount + outRight * (1.0f - bypassAmount);

    updateGate (std::max (std::abs (sums[0]), std::abs (sums[1])));
}
