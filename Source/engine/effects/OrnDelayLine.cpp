#include "OrnDelayLine.h"
#include "Lanes.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// Where the build may use 256-bit vectors, the echoes are clipped eight at a time: the same
// operations lane by lane as the four-lane loop.
#if defined (ORK_LANES_SSE2) && defined (__AVX__)
 #include <immintrin.h>
 #define ORK_DELAY_LINE_WIDE 1
#endif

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
    lowPassEven = true;
}

void OrnDelayLine::readBlock (Cursor& c, int delay, int m, float* delayed, float* highPassed, float* lowPassed, int keepFrom) const noexcept
{
    const int start = (c.writeIndex - delay) & mask;
    const int first = std::min (m, mask + 1 - start);
    const int16_t* const samples = line.data();

    for (int i = 0; i < first; ++i)
        delayed[i] = (float) samples[start + i] * (1.0f / 32767.0f);
    for (int i = first; i < m; ++i)
        delayed[i] = (float) samples[i - first] * (1.0f / 32767.0f);

    // The feed-forward half of the high-pass runs over the whole block; only the recursions
    // are left for the sample loop.
    highPassed[0] = highPassB0 * delayed[0] + highPassB1 * c.previousDelayed;
    for (int i = 1; i < m; ++i)
        highPassed[i] = highPassB0 * delayed[i] + highPassB1 * delayed[i - 1];

    float h = c.previousHighPass, l = c.previousLowPass;

    // Once designed, the low-pass weighs the high-passed sample and the one before alike, so a
    // step's product of its sample is the very product the next step needs of it: each is
    // formed once.
    auto run = [this, &h, &l, highPassed, lowPassed, m, keepFrom] (auto evenLowPass) noexcept
    {
        float carried = lowPassB1 * h;
        auto step = [this, &h, &l, &carried, highPassed, lowPassed] (int i, auto keep) noexcept
        {
            const float next = highPassed[i] + highPassA1 * h;
            const float forward = lowPassB0 * next;
            if constexpr (decltype (evenLowPass)::value)
                l = forward + carried + lowPassA1 * l;
            else
                l = forward + lowPassB1 * h + lowPassA1 * l;
            carried = forward;
            h = next;
            if constexpr (decltype (keep)::value)
                highPassed[i] = h;
            lowPassed[i] = l;
        };

        // Four steps per pass keep the loop's own counting out of the recursion's way.
        auto fourSteps = [&step] (int i, auto keep) noexcept
        {
            step (i, keep);
            step (i + 1, keep);
            step (i + 2, keep);
            step (i + 3, keep);
        };

        int i = 0;
        for (; i + 4 <= keepFrom; i += 4)
            fourSteps (i, std::false_type {});
        for (; i + 4 <= m; i += 4)
            fourSteps (i, std::true_type {});
        for (; i < m; ++i)
            step (i, std::true_type {});
    };

    if (lowPassEven)
        run (std::true_type {});
    else
        run (std::false_type {});

    c.previousDelayed = delayed[m - 1];
    c.previousHighPass = h;
    c.previousLowPass = l;
}

void OrnDelayLine::writeBlock (Cursor& c, const float* input, const float* repeat, float feedback, float* written, int m) noexcept
{
    int k = 0;
   #if ORK_DELAY_LINE_WIDE
    const __m256 wideGain = _mm256_set1_ps (feedback), wideLowest = _mm256_set1_ps (-1.0f), wideHighest = _mm256_set1_ps (1.0f);
    for (; k + 8 <= m; k += 8)
    {
        const __m256 x = _mm256_add_ps (_mm256_loadu_ps (input + k), _mm256_mul_ps (wideGain, _mm256_loadu_ps (repeat + k)));
        _mm256_storeu_ps (written + k, _mm256_min_ps (wideHighest, _mm256_max_ps (wideLowest, x)));
    }
   #endif
    const Lanes gain = Lanes::all (feedback), lowest = Lanes::all (-1.0f), highest = Lanes::all (1.0f);
    for (; k + 4 <= m; k += 4)
        Lanes::clamp (Lanes::load (input + k) + gain * Lanes::load (repeat + k), lowest, highest).store (written + k);
    for (; k < m; ++k)
        written[k] = std::clamp (input[k] + feedback * repeat[k], -1.0f, 1.0f);

    const int first = std::min (m, mask + 1 - c.writeIndex);
    int16_t* const samples = line.data();

    // Through a 32-bit integer, as the single write converts.
    for (int i = 0; i < first; ++i)
        samples[c.writeIndex + i] = (int16_t) (int32_t) (written[i] * 32767.0f);
    for (int i = first; i < m; ++i)
        samples[i - first] = (int16_t) (int32_t) (written[i] * 32767.0f);

    c.writeIndex = (c.writeIndex + m) & mask;
}

void OrnDelayLine::echoBlock (const float* input, int delay, int m, float feedback, bool feedLowPassed, int highPassedFrom, Echoes& e) noexcept
{
    Cursor c = cursor;
    readBlock (c, delay, m, e.delayed, e.highPassed, e.lowPassed, highPassedFrom);
    writeBlock (c, input, feedLowPassed ? e.lowPassed : e.delayed, feedback, e.written, m);
    cursor = c;
}
