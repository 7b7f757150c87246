/*
 * Sharpens or softens a mono signal by subtracting a scaled second difference from its delayed
 * copy. Two ring histories hold the input and its difference from the delayed input, both read at
 * one fractional position set by EX:FREQ. processGated asks the gate per sample; processBlock uses
 * it where the gate may close and runs the other chunks from a table of read positions. The two
 * paths share the histories, writeIndex and silenceCounter, so their arithmetic has to stay the
 * same.
 */
#include "OrnExciter.h"
#include "RampManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
    struct ParameterInfo { const char* name; int minimum, maximum, defaultValue; };

    constexpr ParameterInfo parameterInfo[OrnExciter::numParameters] = {
        { "EX:FREQ", 0, 100, 0 },
        { "EX:MIX", -100, 100, 0 },
    };

    constexpr float rampSeconds = 0.1f;

    bool isValidIndex (int index) { return index >= 0 && index < OrnExciter::numParameters; }
}

void OrnExciter::prepare (double rate)
{
    OrnFX::prepare (rate);

    if (ramp != nullptr)
    {
        // A ramp still running would go on moving the members after they are set to their targets
        // below.
        ramp->cancel (&frequency);
        ramp->cancel (&mix);
    }

    frequency = frequencyTarget;
    mix = mixTarget;
    std::fill (std::begin (inputHistory), std::end (inputHistory), 0.0f);
    std::fill (std::begin (differenceHistory), std::end (differenceHistory), 0.0f);
    writeIndex = 0;
}

void OrnExciter::setParameter (int index, int value)
{
    if (! isValidIndex (index))
        return;

    // Program bytes reach us unchecked from files and dumps, so the range is enforced here.
    const auto& info = parameterInfo[index];
    value = std::clamp (value, info.minimum, info.maximum);
    values[index] = value;

    if (index == 0)
    {
        // The factor must stay within 0..1: it keeps the delay between 21 samples and 1, so a read
        // puts no weight on the slot about to be overwritten.
        frequencyTarget = std::clamp ((float) value * 0.01f, 0.0f, 1.0f);
        rampTo (frequency, frequencyTarget);
    }
    else
    {
        mixTarget = (float) value * 0.01f;
        rampTo (mix, mixTarget);
    }
}

int OrnExciter::getParameter (int index) const            { return isValidIndex (index) ? values[index] : 0; }
int OrnExciter::getParameterMin (int index) const         { return isValidIndex (index) ? parameterInfo[index].minimum : 0; }
int OrnExciter::getParameterMax (int index) const         { return isValidIndex (index) ? parameterInfo[index].maximum : 0; }
int OrnExciter::getParameterDefault (int index) const     { return isValidIndex (index) ? parameterInfo[index].defaultValue : 0; }
const char* OrnExciter::getParameterName (int index) const { return isValidIndex (index) ? parameterInfo[index].name : ""; }

void OrnExciter::rampTo (float& value, float target)
{
    if (ramp != nullptr)
        ramp->setTarget (&value, target, rampSeconds);
    else
        value = target;
}

void OrnExciter::process (float* left, float* right)
{
    // While a ramp runs the engine calls per sample; the values it moves are read per call.
    processGated (left, right, 1);
}

void OrnExciter::processBlock (float* left, float* right, int n)
{
    constexpr int chunk = 256;

    for (int begin = 0; begin < n; begin += chunk)
    {
        const int m = std::min (chunk, n - begin);
        float* const l = left + begin;
        float* const r = right + begin;

        // Where the gate may close inside the chunk, each sample has to ask it.
        if (silenceCounter < m)
        {
            processGated (l, r, m);
            continue;
        }

        // The loop below overwrites l and r in place, so the input has to be examined first.
        const int lastInput = lastAudibleInput (l, r, m);
        const float delay = 1.0f + (1.0f - frequency) * 20.0f;
        uint32_t delayBits;
        // Comparing bit patterns asks whether this is exactly the delay the table was built for.
        std::memcpy (&delayBits, &delay, sizeof (delayBits));
        if (delayBits != tableDelayBits)
            fillReadTable (delay, delayBits);

        constexpr int mask = historySize - 1;
        int w = writeIndex;
        const float twiceMix = 2.0f * mix, bypass = bypassAmount;
        float as[chunk], bs[chunk];

        for (int i = 0; i < m; ++i)
        {
            const float x = l[i];
            const int k0 = readFrom[w], k1 = readTo[w];
            const float fraction = readFraction[w];

            const float a = inputHistory[k0] + (inputHistory[k1] - inputHistory[k0]) * fraction;
            const float b = differenceHistory[k0] + (differenceHistory[k1] - differenceHistory[k0]) * fraction;

            // e is the input less its delayed copy and b the same difference one delay earlier, so
            // e - b is a second difference, zero on a steady input. With mix 0.5, twiceMix is 1
            // and the whole of it is subtracted from a; with mix 0 the wet signal is the plain
            // delayed input.
            const float e = x - a;
            inputHistory[w] = x;
            differenceHistory[w] = e;

            const float wetSignal = a - twiceMix * (e - b);
            const float out = x * bypass + wetSignal * (1.0f - bypass);
            l[i] = out;
            r[i] = out;
            as[i] = a;
            bs[i] = b;

            w = (w + 1) & mask;
        }

        writeIndex = w;
        // as and bs were kept so that the counter can be worked out once for the whole chunk
        // instead of per sample.
        silenceCounter = counterAfterOpenRun (silenceCounter, silenceHold, m, lastInput, [&as, &bs] (int i)
        {
            return isAudible (std::max (std::abs (as[i]), std::abs (bs[i])));
        });
    }
}

void OrnExciter::fillReadTable (float delay, uint32_t delayBits) noexcept
{
    // The read position depends on the write position only through the rounding of the
    // subtraction, so one table per delay serves every sample.
    constexpr int mask = historySize - 1;

    for (int w = 0; w < historySize; ++w)
    {
        // With frequency 0.475 the delay is 11.5: w = 20 gives 8.5, read halfway between slots 8
        // and 9, while w = 5 gives -6.5 and wraps to historySize - 6.5.
        float readPosition = (float) w - delay;
        if (readPosition < 0.0f)
            readPosition += (float) historySize;

        const int k = (int) readPosition;
        readFraction[w] = readPosition - (float) k;
        // A position just below zero can round up to historySize itself when wrapped, so k needs
        // the mask as well as k + 1.
        readFrom[w] = k & mask;
        readTo[w] = (k + 1) & mask;
    }

    tableDelayBits = delayBits;
}

void OrnExciter::processGated (float* left, float* right, int n)
{
    constexpr int mask = historySize - 1;
    int counter = silenceCounter, w = writeIndex;
    const int hold = silenceHold;
    const float delay = 1.0f + (1.0f - frequency) * 20.0f;
    const float twiceMix = 2.0f * mix, bypass = bypassAmount;

    for (int i = 0; i < n; ++i)
    {
        if (! gateOpen (counter, hold, left[i], right[i]))
            continue;

        const float x = left[i];
        // Must match fillReadTable step for step, or the sound would change where a chunk switches
        // path.
        float readPosition = (float) w - delay;
        if (readPosition < 0.0f)
            readPosition += (float) historySize;

        const int k = (int) readPosition;
        const float fraction = readPosition - (float) k;
        const int k0 = k & mask;
        const int k1 = (k + 1) & mask;

        const float a = inputHistory[k0] + (inputHistory[k1] - inputHistory[k0]) * fraction;
        const float b = differenceHistory[k0] + (differenceHistory[k1] - differenceHistory[k0]) * fraction;

        const float e = x - a;
        inputHistory[w] = x;
        differenceHistory[w] = e;

        const float wetSignal = a - twiceMix * (e - b);
        const float out = x * bypass + wetSignal * (1.0f - bypass);
        left[i] = out;
        right[i] = out;

        w = (w + 1) & mask;
        updateGate (counter, hold, std::max (std::abs (a), std::abs (b)));
    }

    writeIndex = w;
    silenceCounter = counter;
}

bool OrnExciter::isRamping (const RampManager& manager) const noexcept
{
    // frequency and mix count too, since processBlock reads them once per chunk and would turn a
    // running ramp into steps of up to 256 samples.
    return OrnFX::isRamping (manager) || manager.isRamping (&frequency) || manager.isRamping (&mix);
}
