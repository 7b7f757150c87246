/*
 * Blends the left input with a delayed, filtered copy of itself and can feed the unfiltered copy
 * back into the line. setParameter() sets the delay at once and glides the wet and feedback
 * amounts. process() handles one sample, processBlock() splits a buffer into chunks, and
 * processGated() is the per-sample loop for whatever cannot run as a block. They share the line's
 * cursor and the silence counter, so a stream may pass from one to another between calls.
 */
#include "OrnDoubling.h"
#include "RampManager.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr OrnEffect::Parameter parameterInfo[OrnDoubling::numParameters] = {
        { "DB:TIME", 0, 100, 30 },
        { "DB:MIX", 0, 100, 0 },
    };

}

OrnDoubling::OrnDoubling() : OrnEffect (parameterInfo)
{
    designFilters();
}

void OrnDoubling::prepare (double rate)
{
    // The base class comes first, since the filter design reads sampleRate.
    OrnFX::prepare (rate);
    designFilters();
    line.clear();
}

void OrnDoubling::designFilters()
{
    line.setCorners (1.0, 20000.0, sampleRate);
}

void OrnDoubling::setParameter (int index, int value)
{
    if (! takeValue (index, value))
        return;

    // Value 30 gives 1323 samples and 100 gives 4410, well inside the line. Value 0 is lifted to
    // 1, because a delay of 0 would read the slot about to be overwritten.
    if (index == 0)
    {
        // Milliseconds at 44.1 kHz, counted in samples whatever the rate.
        delay = std::max (1, (int) ((float) value * 44.1f));
        return;
    }

    // The lower half of the knob raises the wet share, the upper half holds it at 0.5 and raises
    // the feedback: 25 gives 0.25 and 0, 75 gives 0.5 and 0.495, 100 gives 0.5 and 0.99.
    if (value < 50)
    {
        wetTarget = (float) value * 0.01f;
        feedbackTarget = 0.0f;
    }
    else
    {
        wetTarget = 0.5f;
        feedbackTarget = (float) (value - 50) * 0.0198f;
    }

    rampTo (wet, wetTarget);
    rampTo (feedback, feedbackTarget);
}

void OrnDoubling::process (float* left, float* right)
{
    // While the gate is closed the line stands still, neither read nor advanced.
    if (! gateOpen (*left, *right))
        return;

    const auto tap = line.read (delay);
    const float h = tap.highPassed, l = tap.lowPassed;

    // The feedback takes the unfiltered repeat, so repeats keep their top end.
    const float x = *left;
    line.write (x + feedback * tap.delayed);

    const float out = (1.0f - wet) * x + wet * l;
    const float result = x * bypassAmount + out * (1.0f - bypassAmount);
    *left = result;
    *right = result;

    updateGate (std::max (std::abs (l), std::abs (h)));
}

void OrnDoubling::processBlock (float* left, float* right, int n)
{
    const int d = delay;

    // A delay shorter than a few samples reads what the block itself writes.
    if (d < OrnDelayLine::minBlockDelay)
    {
        // Of the knob's values only 0 (one sample) comes here; 1 already gives 44.
        processGated (left, right, n);
        return;
    }

    auto gated = [this] (float* l, float* r, int m) { processGated (l, r, m); };
    auto open = [this, d] (float* l, float* r, int m, int lastInput)
    {
        // The feedback takes the unfiltered repeat, so repeats keep their top end. The gate
        // looks at no high-passed tap before the last audible input.
        OrnDelayLine::Echoes e;
        line.echoBlock (l, d, m, feedback, false, std::max (lastInput, 0), e);
        mixMono (l, r, e.lowPassed, m, wet, bypassAmount);

        silenceCounter = counterAfterOpenRun (silenceCounter, silenceHold, m, lastInput, [&e] (int i)
        {
            return isAudible (std::max (std::abs (e.lowPassed[i]), std::abs (e.highPassed[i])));
        });
    };

    // A chunk no longer than the delay reads nothing that it writes itself.
    forEachChunk (left, right, n, std::min (OrnDelayLine::Echoes::most, d), gated, open);
}

void OrnDoubling::processGated (float* left, float* right, int n)
{
    auto cursor = line.getCursor();
    int counter = silenceCounter;
    const int hold = silenceHold, d = delay;
    const float fb = feedback, w = wet, bypass = bypassAmount;

    for (int i = 0; i < n; ++i)
    {
        if (! gateOpen (counter, hold, left[i], right[i]))
            continue;

        const auto tap = line.read (cursor, d);
        const float x = left[i];
        line.write (cursor, x + fb * tap.delayed);

        const float out = (1.0f - w) * x + w * tap.lowPassed;
        const float result = x * bypass + out * (1.0f - bypass);
        left[i] = result;
        right[i] = result;

        updateGate (counter, hold, std::max (std::abs (tap.lowPassed), std::abs (tap.highPassed)));
    }

    // Without handing the cursor back, the next call would overwrite the same slots.
    line.setCursor (cursor);
    silenceCounter = counter;
}

bool OrnDoubling::isRamping (const RampManager& manager) const noexcept
{
    return OrnFX::isRamping (manager) || manager.isRamping (&wet) || manager.isRamping (&feedback);
}
