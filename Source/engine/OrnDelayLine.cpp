#include "OrnDelayLine.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** Bilinear prewarp constant. A first-order section whose corner reaches half the rate loses
        its stability, so at rates of 40 kHz and below the corner is held just under Nyquist. */
    double prewarp (double cornerHz, double rate)
    {
        constexpr double pi = 3.141592653589793;
        return std::tan (pi * std::min (cornerHz, rate * 0.49) / rate);
    }
}

OrnDelayLine::OrnDelayLine (int length)
    : line ((size_t) length, 0), mask (length - 1)
{
}

void OrnDelayLine::clear()
{
    std::fill (line.begin(), line.end(), (int16_t) 0);
    cursor.previousDelayed = cursor.previousHighPass = cursor.previousLowPass = 0.0f;
}

void OrnDelayLine::setCorners (double highPassHz, double lowPassHz, double sampleRate)
{
    const double kHigh = prewarp (highPassHz, sampleRate);
    const double a = (1.0 - kHigh) / (1.0 + kHigh);
    highPassA1 = (float) a;
    highPassB0 = (float) ((1.0 + a) * 0.5);
    highPassB1 = (float) (-(1.0 + a) * 0.5);

    const double kLow = prewarp (lowPassHz, sampleRate);
    const double c = (1.0 - kLow) / (1.0 + kLow);
    lowPassA1 = (float) c;
    lowPassB0 = (float) ((1.0 - c) * 0.5);
    lowPassB1 = lowPassB0;
}
