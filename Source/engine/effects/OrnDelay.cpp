#include "OrnDelay.h"
#include "RampManager.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr OrnEffect::Parameter parameterInfo[OrnDelay::numParameters] = {
        { "DL:TIME", 0, 100, 50 },
        { "DL:DAMP", 0, 100, 0 },
        { "DL:FEEDBACK", 0, 100, 0 },
        { "DL:MIX", 0, 100, 0 },
    };


    double lowPassCorner (double d)
    {
        if (d <= 20.0) return 20000.0 - 600.0 * d;
        if (d <= 40.0) return 8000.0 - 200.0 * (d - 20.0);
        if (d <= 60.0) return 4000.0 - 100.0 * (d - 40.0);
        if (d <= 80.0) return 2000.0 - 50.0 * (d - 60.0);
        return 1000.0 - 25.0 * (d - 80.0);
    }

    double highPassCorner (double d)
    {
        if (d <= 0.0)  return 1.0;
        if (d <= 25.0) return 5.0 * d;
        if (d <= 50.0) return 125.0 + 5.0 * (d - 25.0);
        if (d <= 75.0) return 250.0 + 10.0 * (d - 50.0);
        return 500.0 + 20.0 * (d - 75.0);
    }
}

OrnDelay::OrnDelay() : OrnEffect (parameterInfo) {}

void OrnDelay::prepare (double rate)
{
    OrnFX::prepare (rate);
    designDamping (values[1]);
    line.clear();
}

int OrnDelay::delayForTime (int time)
{
    time = std::clamp (time, 0, 100);

    // 2.5 ms steps up to 125 ms at 50 and 20 ms steps from 100 ms at 60 upwards. In between the
    // time glides evenly from the one to the other, so no step of the knob jumps or wraps round.
    int samples;
    if (time <= 50)
        samples = (int) ((float) time * 110.25f);
    else if (time < 60)
        samples = 5512 - (time - 50) * (5512 - 4410) / 10;
    else
        samples = (time - 60) * 882 + 4410;

    // A delay of 0 would read the slot about to be written, i.e. the oldest sample in the line.
    return std::max (1, samples);
}

void OrnDelay::designDamping (int damp)
{
    const double d = (double) std::clamp (damp, 0, 100);
    line.setCorners (highPassCorner (d), lowPassCorner (d), sampleRate);
}

void OrnDelay::setParameter (int index, int value)
{
    if (! takeValue (index, value))
        return;

    switch (index)
    {
        case 0:
            delay = delayForTime (value);
            break;

        case 1:
            designDamping (value);
            break;

        case 2:
            if (value <= 50)
                feedbackTarget = (float) value * 0.006f;
            else if (value < 100)
                feedbackTarget = (float) (value - 50) * 0.02f * 0.7f + 0.3f;
            else
                feedbackTarget = 0.99f;
            rampTo (feedback, feedbackTarget);
            break;

        default:
            mixTarget = (float) value * 0.01f;
            rampTo (mix, mixTarget);
            break;
    }
}

void OrnDelay::process (float* left, float* right)
{
    if (! gateOpen (*left, *right))
        return;

    const auto tap = line.read (delay);
    const float h = tap.highPassed, l = tap.lowPassed;

    // Feeding back the filtered repeat darkens and thins every further repeat.
    const float x = *left;
    const float written = line.write (x + feedback * l);

    const float out = (1.0f - mix) * x + mix * l;
    const float result = x * bypassAmount + out * (1.0f - bypassAmount);
    *left = result;
    *right = result;

    updateGate (std::max (std::abs (l), std::abs (h)));

    // Sound still travelling through the line has yet to be heard: echoes longer than the
    // silence hold would otherwise be swallowed and then come out late with the next note.
    if (std::abs (written) > 1.0e-6f)
        silenceCounter = std::max (silenceCounter, silenceHold + delay);
}

void OrnDelay::processBlock (float* left, float* right, int n)
{
    const int d = delay;

    // A delay shorter than a few samples reads what the block itself writes.
    if (d < OrnDelayLine::minBlockDelay)
    {
        processGated (left, right, n);
        return;
    }

    const int hold = silenceHold;
    auto gated = [this] (float* l, float* r, int m) { processGated (l, r, m); };
    auto open = [this, d, hold] (float* l, float* r, int m, int lastInput)
    {
        // A counter above what this delay sets comes from a longer one, whose echo the samples
        // must follow one by one.
        if (silenceCounter > hold + d)
        {
            processGated (l, r, m);
            return;
        }

        // Feeding back the filtered repeat darkens and thins every further repeat. The gate
        // looks at no high-passed tap before the last audible input.
        OrnDelayLine::Echoes e;
        line.echoBlock (l, d, m, feedback, true, std::max (lastInput, 0), e);
        mixMono (l, r, e.lowPassed, m, mix, bypassAmount);

        // The counter after the chunk follows from the last sample that set it: an audible
        // write holds the gate for the echo still in the line, and otherwise the tail or the
        // input holds it as the plain gate does.
        auto tailAudible = [&e] (int i) { return isAudible (std::max (std::abs (e.lowPassed[i]), std::abs (e.highPassed[i]))); };
        int i = m - 1;
        while (i > lastInput && ! isAudible (e.written[i]) && ! tailAudible (i))
            --i;

        const int later = m - 1 - i;
        if (i < 0)
            silenceCounter -= m;
        else if (isAudible (e.written[i]))
            silenceCounter = hold + d - later;
        else
            silenceCounter = (tailAudible (i) ? hold : hold - 1) - later;
    };

    forEachChunk (left, right, n, std::min (OrnDelayLine::Echoes::most, d), gated, open);
}

void OrnDelay::processGated (float* left, float* right, int n)
{
    auto cursor = line.getCursor();
    int counter = silenceCounter;
    const int hold = silenceHold, d = delay;
    const float fb = feedback, m = mix, bypass = bypassAmount;

    for (int i = 0; i < n; ++i)
    {
        if (! gateOpen (counter, hold, left[i], right[i]))
            continue;

        const auto tap = line.read (cursor, d);
        const float x = left[i];
        const float written = line.write (cursor, x + fb * tap.lowPassed);

        const float out = (1.0f - m) * x + m * tap.lowPassed;
        const float result = x * bypass + out * (1.0f - bypass);
        left[i] = result;
        right[i] = result;

        updateGate (counter, hold, std::max (std::abs (tap.lowPassed), std::abs (tap.highPassed)));

        if (std::abs (written) > 1.0e-6f)
            counter = std::max (counter, hold + d);
    }

    line.setCursor (cursor);
    silenceCounter = counter;
}

bool OrnDelay::isRamping (const RampManager& manager) const noexcept
{
    return OrnFX::isRamping (manager) || manager.isRamping (&feedback) || manager.isRamping (&mix);
}
