/*
 * Mixes a mono input with a filtered copy of itself from up to 100 ms earlier, counted at 44.1
 * kHz, and writes input plus fed-back repeat into a 16-bit ring. setParameter turns the two
 * program values into a delay and two gain targets; process reads, filters, writes and mixes one
 * sample per call. prepare redesigns the filters for the rate and silences the ring.
 */
#include "OrnDoubling.h"
#include "RampManager.h"

#include <algorithm>
#include <cmath>

namespace
{
    struct ParameterInfo { const char* name; int minimum, maximum, defaultValue; };

    constexpr ParameterInfo parameterInfo[OrnDoubling::numParameters] = {
        { "DB:TIME", 0, 100, 30 },
        { "DB:MIX", 0, 100, 0 },
    };

    constexpr float rampSeconds = 0.1f;

    bool isValidIndex (int index) { return index >= 0 && index < OrnDoubling::numParameters; }

    /** Bilinear prewarp constant. A first-order section whose corner reaches half the rate loses
        its stability, so at rates of 40 kHz and below the corner is held just under Nyquist. */
    double prewarp (double cornerHz, double rate)
    {
        constexpr double pi = 3.141592653589793;
        return std::tan (pi * std::min (cornerHz, rate * 0.49) / rate);
    }
}

OrnDoubling::OrnDoubling()
    : line ((size_t) lineLength, 0)
{
    designFilters();
}

void OrnDoubling::prepare (double rate)
{
    // designFilters reads sampleRate rather than the argument, so the base class goes first.
    OrnFX::prepare (rate);
    designFilters();
    previousDelayed = previousHighPass = previousLowPass = 0.0f;
    // writeIndex keeps its place, since a silent ring reads the same from any position.
    std::fill (line.begin(), line.end(), (int16_t) 0);
}

void OrnDoubling::designFilters()
{
    const double kHigh = prewarp (1.0, sampleRate);
    const double a = (1.0 - kHigh) / (1.0 + kHigh);
    highPassA1 = (float) a;
    // The two B gains are equal and opposite, so a steady offset in the ring dies out of the
    // filtered repeat.
    highPassB0 = (float) ((1.0 + a) * 0.5);
    highPassB1 = (float) (-(1.0 + a) * 0.5);

    const double kLow = prewarp (20000.0, sampleRate);
    const double c = (1.0 - kLow) / (1.0 + kLow);
    lowPassA1 = (float) c;
    lowPassB0 = (float) ((1.0 - c) * 0.5);
    lowPassB1 = lowPassB0;
}

void OrnDoubling::setParameter (int index, int value)
{
    if (! isValidIndex (index))
        return;

    // Program bytes reach us unchecked from files and dumps, so the range is enforced here.
    const auto& info = parameterInfo[index];
    value = std::clamp (value, info.minimum, info.maximum);
    values[index] = value;

    // A delay of 0 would read the slot about to be overwritten, the oldest in the ring, hence the
    // floor of 1. The default of 30 gives 1323 samples.
    if (index == 0)
    {
        // Milliseconds at 44.1 kHz, counted in samples whatever the rate.
        delay = std::max (1, (int) ((float) value * 44.1f));
        return;
    }

    // The lower half of DB:MIX fades the repeat in; the upper half holds an even mix and raises
    // the feedback. 49 gives wet 0.49 and no feedback, 75 gives wet 0.5 and feedback 0.495, and
    // 100 stops at 0.99, short of endless repeats.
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

int OrnDoubling::getParameter (int index) const            { return isValidIndex (index) ? values[index] : 0; }
int OrnDoubling::getParameterMin (int index) const         { return isValidIndex (index) ? parameterInfo[index].minimum : 0; }
int OrnDoubling::getParameterMax (int index) const         { return isValidIndex (index) ? parameterInfo[index].maximum : 0; }
int OrnDoubling::getParameterDefault (int index) const     { return isValidIndex (index) ? parameterInfo[index].defaultValue : 0; }
const char* OrnDoubling::getParameterName (int index) const { return isValidIndex (index) ? parameterInfo[index].name : ""; }

void OrnDoubling::rampTo (float& value, float target)
{
    if (ramp != nullptr)
        ramp->setTarget (&value, target, rampSeconds);
    else
        value = target;
}

void OrnDoubling::process (float* left, float* right)
{
    if (! gateOpen (*left, *right))
        return;

    constexpr int mask = lineLength - 1;

    const float s = (float) line[(size_t) ((writeIndex - delay) & mask)] * (1.0f / 32767.0f);
    const float h = highPassB0 * s + highPassB1 * previousDelayed + highPassA1 * previousHighPass;
    const float l = lowPassB0 * h + lowPassB1 * previousHighPass + lowPassA1 * previousLowPass;
    previousDelayed = s;
    previousHighPass = h;
    previousLowPass = l;

    // The feedback takes the unfiltered repeat, so repeats keep their top end.
    const float x = *left;
    // Clipping to full scale keeps the product below within int16_t, whatever the feedback adds up
    // to.
    const float written = std::clamp (x + feedback * s, -1.0f, 1.0f);
    line[(size_t) writeIndex] = (int16_t) (written * 32767.0f);

    const float out = (1.0f - wet) * x + wet * l;
    const float result = x * bypassAmount + out * (1.0f - bypassAmount);
    *left = result;
    *right = result;

    writeIndex = (writeIndex + 1) & mask;
    updateGate (std::max (std::abs (l), std::abs (h)));
}
