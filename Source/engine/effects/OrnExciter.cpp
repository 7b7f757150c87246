/*
 * Delays the input by 1 to 21 samples and subtracts a scaled second difference taken around that
 * delayed sample, which lifts or cuts the higher frequencies. Two rings hold the past inputs and
 * the past differences, sharing one write index. Runs with the gate open go through a table of
 * read positions, either four samples at a time or singly; the rest goes through processGated(),
 * which works the positions out itself. Each path leaves the rings and the index as the others
 * expect them, so they can alternate freely.
 */
#include "OrnExciter.h"
#include "Lanes.h"
#include "RampManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
    constexpr OrnEffect::Parameter parameterInfo[OrnExciter::numParameters] = {
        { "EX:FREQ", 0, 100, 0 },
        { "EX:MIX", -100, 100, 0 },
    };

}

OrnExciter::OrnExciter() : OrnEffect (parameterInfo) {}

void OrnExciter::prepare (double rate)
{
    OrnFX::prepare (rate);

    // Running glides are cancelled before the values jump to their targets; otherwise they would
    // go on moving them afterwards.
    if (ramp != nullptr)
    {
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
    if (! takeValue (index, value))
        return;

    if (index == 0)
    {
        // The value sets the delay as 1 + (1 - frequency) * 20 samples: 0 gives 21, 50 gives 11
        // and 100 gives 1.
        frequencyTarget = std::clamp ((float) value * 0.01f, 0.0f, 1.0f);
        rampTo (frequency, frequencyTarget);
    }
    else
    {
        // The sign is kept, so negative values cut what positive ones lift.
        mixTarget = (float) value * 0.01f;
        rampTo (mix, mixTarget);
    }
}

// This bypasses the read table, which would have to be refilled whenever a glide moves the delay.
void OrnExciter::process (float* left, float* right)
{
    // While a ramp runs the engine calls per sample; the values it moves are read per call.
    processGated (left, right, 1);
}

void OrnExciter::processBlock (float* left, float* right, int n)
{
    auto gated = [this] (float* l, float* r, int m) { processGated (l, r, m); };
    auto open = [this] (float* l, float* r, int m, int lastInput)
    {
        const float delay = 1.0f + (1.0f - frequency) * 20.0f;
        uint32_t delayBits;
        std::memcpy (&delayBits, &delay, sizeof (delayBits));
        // The table is refilled only when the delay differs from the one it was made for.
        if (delayBits != tableDelayBits)
            fillReadTable (delay, delayBits);

        // Both delayed signals are kept for the whole run, because the gate's counter is worked
        // out from them afterwards.
        float as[chunk], bs[chunk];
        if (readsInLanes)
            runLanes (l, r, m, as, bs);
        else
            runSingle (l, r, m, as, bs);

        silenceCounter = counterAfterOpenRun (silenceCounter, silenceHold, m, lastInput, [&as, &bs] (int i)
        {
            return isAudible (std::max (std::abs (as[i]), std::abs (bs[i])));
        });
    };

    forEachChunk (left, right, n, chunk, gated, open);
}

void OrnExciter::fillReadTable (float delay, uint32_t delayBits) noexcept
{
    // The read position depends on the write position only through the rounding of the
    // subtraction, so one table per delay serves every sample.
    constexpr int mask = historySize - 1;

    for (int w = 0; w < historySize; ++w)
    {
        // With a delay of 10.6 and w at 4 the position is -6.6, wrapped to 25.4: slots 25 and 26
        // are read with a fraction of 0.4. One addition is enough, as the delay is shorter than
        // the ring.
        float readPosition = (float) w - delay;
        if (readPosition < 0.0f)
            readPosition += (float) historySize;

        const int k = (int) readPosition;
        readFraction[w] = readPosition - (float) k;
        // The mask is needed here too: a position just below zero can round up to historySize when
        // wrapped, which means slot 0.
        readFrom[w] = k & mask;
        readTo[w] = (k + 1) & mask;
    }

    // How far back in time each position's first read lies: 32 where it reads the place about
    // to be written.
    int back[historySize];
    for (int w = 0; w < historySize; ++w)
        back[w] = ((w - readFrom[w] - 1) & mask) + 1;

    nearest = *std::min_element (std::begin (back), std::end (back));
    // In lanes the second read lies one sample nearer than the first. With nearest at 1, as for a
    // delay of exactly 1, that would be the present sample, where the ring still holds its oldest.
    // The upper limit keeps a read at nearest + 1 inside the unrolled history.
    readsInLanes = nearest >= 2 && nearest < historySize;

    for (int w = 0; w < historySize; ++w)
    {
        // Rounding may push some positions one sample further back than others. The lanes can
        // choose between two neighbouring distances, so a wider spread falls back to single steps.
        readsInLanes = readsInLanes && back[w] <= nearest + 1;
        // The tables are stored twice in a row so that a load of four starting near the end needs
        // no wrap: from w = 30 it takes entries 30 to 33, the last two repeating 0 and 1.
        laneFraction[w] = laneFraction[w + historySize] = readFraction[w];
        farther[w] = farther[w + historySize] = back[w] > nearest ? 0xffffffffu : 0u;
    }

    tableDelayBits = delayBits;
}

// Computes one output sample and stores x and its difference at w. Both reads come before the
// stores because k1 can be w itself, when the delay is 1. The result is a - twiceMix * (x - 2a +
// the input two delays back), with unity gain at DC; at half the rate divided by the delay the
// gain is about 1 + 8 * mix.
inline float OrnExciter::excite (float x, int w, int k0, int k1, float fraction, float twiceMix, float bypass, float& a, float& b) noexcept
{
    a = inputHistory[k0] + (inputHistory[k1] - inputHistory[k0]) * fraction;
    b = differenceHistory[k0] + (differenceHistory[k1] - differenceHistory[k0]) * fraction;

    const float e = x - a;
    inputHistory[w] = x;
    differenceHistory[w] = e;

    const float wetSignal = a - twiceMix * (e - b);
    return x * bypass + wetSignal * (1.0f - bypass);
}

// Does the same work in the ring itself, for delays whose reads do not suit the lanes.
void OrnExciter::runSingle (float* left, float* right, int n, float* as, float* bs) noexcept
{
    constexpr int mask = historySize - 1;
    int w = writeIndex;
    const float twiceMix = 2.0f * mix, bypass = bypassAmount;

    for (int i = 0; i < n; ++i)
    {
        const float x = left[i];
        const int k0 = readFrom[w], k1 = readTo[w];
        const float fraction = readFraction[w];

        float a, b;
        const float out = excite (x, w, k0, k1, fraction, twiceMix, bypass, a, b);
        left[i] = out;
        right[i] = out;
        as[i] = a;
        bs[i] = b;

        w = (w + 1) & mask;
    }

    writeIndex = w;
}

void OrnExciter::runLanes (float* left, float* right, int n, float* as, float* bs) noexcept
{
    // Every read lies at least one sample back, so the inputs and then the differences can be
    // laid out in time order behind the history and read four moments at a time.
    constexpr int mask = historySize - 1;
    const int w0 = writeIndex;
    float inputs[historySize + chunk], differences[historySize + chunk];

    // The ring from the oldest sample on is its part from the write position, then the rest.
    auto unroll = [w0] (const float* ring, float* line) noexcept
    {
        // With w0 at 5, slots 5 to 31 become entries 0 to 26 and slots 0 to 4 become 27 to 31.
        // Entry historySize is then the run's first sample, and k entries before it lies k samples
        // earlier.
        std::copy (ring + w0, ring + historySize, line);
        std::copy (ring, ring + w0, line + historySize - w0);
    };
    unroll (inputHistory, inputs);
    unroll (differenceHistory, differences);

    // The copy also keeps the dry input readable once left is overwritten.
    std::copy (left, left + n, inputs + historySize);

    // The vector stores may alias anything, so the table's members are read into locals once
    // rather than after every store.
    const int back = nearest;
    const uint32_t* const fartherLanes = farther;
    const float* const fractions = laneFraction;

    auto interpolateLanes = [w0, back, fartherLanes, fractions] (const float* line, int i) noexcept
    {
        const float* const p = line + historySize + i - back;
        const Lanes v0 = Lanes::load (p - 1), v1 = Lanes::load (p), v2 = Lanes::load (p + 1);
        const int w = (w0 + i) & mask;
        // Where the mask is set, both reads move one sample further back, as the single version
        // does with back + 1.
        const Lanes base = Lanes::choose (fartherLanes + w, v0, v1), next = Lanes::choose (fartherLanes + w, v1, v2);
        return base + (next - base) * Lanes::load (fractions + w);
    };

    auto interpolate = [w0, back, fartherLanes, fractions] (const float* line, int i) noexcept
    {
        const int w = (w0 + i) & mask;
        const float* const p = line + historySize + i - (fartherLanes[w] != 0 ? back + 1 : back);
        return p[0] + (p[1] - p[0]) * fractions[w];
    };

    const float* const x = inputs + historySize;
    float* const e = differences + historySize;

    // One pass for both reads: every moment reads the differences at least one sample back, so
    // it needs none that the first half of the same pass has yet to store.
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Lanes a = interpolateLanes (inputs, i);
        a.store (as + i);
        (Lanes::load (x + i) - a).store (e + i);
        // The differences above must be stored first: with nearest at 2 this loads e[i - 1] to e[i
        // + 2], three of which were just written.
        interpolateLanes (differences, i).store (bs + i);
    }
    for (; i < n; ++i)
    {
        as[i] = interpolate (inputs, i);
        e[i] = x[i] - as[i];
        bs[i] = interpolate (differences, i);
    }

    const float twiceMix = 2.0f * mix, bypass = bypassAmount, through = 1.0f - bypassAmount;
    for (i = 0; i < n; ++i)
    {
        const float wetSignal = as[i] - twiceMix * (e[i] - bs[i]);
        const float out = x[i] * bypass + wetSignal * through;
        left[i] = out;
        right[i] = out;
    }

    const int w1 = (w0 + n) & mask;
    auto roll = [n, w1] (const float* line, float* ring) noexcept
    {
        // The last historySize entries go back with the oldest at the new write position. With w0
        // at 5 and n at 4, w1 is 9: entries 4 to 26 fill slots 9 to 31, and 27 to 35 fill slots 0
        // to 8.
        std::copy (line + n, line + n + historySize - w1, ring + w1);
        std::copy (line + n + historySize - w1, line + n + historySize, ring);
    };
    roll (inputs, inputHistory);
    roll (differences, differenceHistory);

    writeIndex = w1;
}

// Uses the same position arithmetic as fillReadTable(), so changing paths does not shift the
// delay. The delay and mix are read once per call, hence calls of one sample while they glide.
void OrnExciter::processGated (float* left, float* right, int n)
{
    constexpr int mask = historySize - 1;
    int counter = silenceCounter, w = writeIndex;
    const int hold = silenceHold;
    const float delay = 1.0f + (1.0f - frequency) * 20.0f;
    const float twiceMix = 2.0f * mix, bypass = bypassAmount;

    for (int i = 0; i < n; ++i)
    {
        // A closed gate skips the sample without moving w, so the history resumes where it
        // stopped.
        if (! gateOpen (counter, hold, left[i], right[i]))
            continue;

        const float x = left[i];
        float readPosition = (float) w - delay;
        if (readPosition < 0.0f)
            readPosition += (float) historySize;

        const int k = (int) readPosition;
        const float fraction = readPosition - (float) k;
        const int k0 = k & mask;
        const int k1 = (k + 1) & mask;

        float a, b;
        const float out = excite (x, w, k0, k1, fraction, twiceMix, bypass, a, b);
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
    // Both values are fixed for the length of a block, so a glide of either has to be reported
    // here.
    return OrnFX::isRamping (manager) || manager.isRamping (&frequency) || manager.isRamping (&mix);
}
