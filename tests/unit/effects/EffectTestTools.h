/*
 * Signal sources, a runner and measurements shared by the effect tests. A test builds a mono
 * signal, passes it through run, which feeds the effect one sample at a time, and measures the
 * stereo result. The effect keeps its state between runs, so a second run continues where the
 * first one stopped. The signals depend on their arguments alone, which makes results repeatable.
 */
#pragma once

#include "OrnFX.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace effecttest
{
    constexpr double pi = 3.141592653589793;

    // Both sides have the same length; allFiniteAndBelow relies on this when it indexes right by
    // the size of left.
    struct Stereo
    {
        std::vector<float> left, right;
    };

    /** Runs a mono signal (the same on both inputs) through the effect. */
    inline Stereo run (OrnFX& fx, const std::vector<float>& input)
    {
        Stereo out;
        out.left.resize (input.size());
        out.right.resize (input.size());

        for (size_t i = 0; i < input.size(); ++i)
        {
            float l = input[i], r = input[i];
            fx.process (&l, &r);
            out.left[i] = l;
            out.right[i] = r;
        }
        return out;
    }

    // The length must be at least 1, because the first sample is written without a check.
    inline std::vector<float> impulse (size_t length, float height = 0.5f)
    {
        std::vector<float> x (length, 0.0f);
        x[0] = height;
        return x;
    }

    inline std::vector<float> sine (size_t length, double hz, double rate, float amplitude)
    {
        std::vector<float> x (length);
        for (size_t i = 0; i < length; ++i)
            x[i] = amplitude * (float) std::sin (2.0 * pi * hz * (double) i / rate);
        return x;
    }

    /** Deterministic full-scale white noise. */
    inline std::vector<float> noise (size_t length, float amplitude = 1.0f, uint32_t seed = 12345)
    {
        std::vector<float> x (length);
        for (auto& v : x)
        {
            // Unsigned arithmetic wraps at 32 bits, which keeps the sequence the same on each
            // platform.
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits give 0 to 16777215, which the division and subtraction map to -1
            // up to just below 1. For example, 12582912 / 8388608 - 1 is 0.5.
            v = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }
        return x;
    }

    /** Amplitude of the component at hz within signal[start, start + length). */
    inline double amplitudeAt (const std::vector<float>& signal, size_t start, size_t length,
                               double hz, double rate)
    {
        // Correlates the signal with a complex wave at hz, a Fourier transform of one bin. The
        // length must not be zero.
        std::complex<double> sum;
        for (size_t i = 0; i < length; ++i)
            sum += (double) signal[start + i] * std::polar (1.0, -2.0 * pi * hz * (double) (start + i) / rate);
        // A real sine splits its amplitude evenly between the positive and negative frequency,
        // hence the factor of 2.
        return 2.0 * std::abs (sum) / (double) length;
    }

    // Takes an amplitude ratio, so 2 is about 6 dB; a gain of 0 gives minus infinity.
    inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

    /** Steady-state gain in dB of a sine through the effect, after half a second of settling. */
    inline double sineGainDb (OrnFX& fx, double hz, double rate)
    {
        const auto settle = (size_t) (rate * 0.5);
        // A whole number of cycles keeps the single-bin measurement free of leakage.
        const auto cycles = std::ceil (0.2 * hz);
        // At 100 Hz and a rate of 44100 this is 20 cycles, or 8820 samples. The window lasts at
        // least about 0.2 s, and longer for low tones whose cycles do not fit evenly.
        const auto length = (size_t) std::llround (cycles * rate / hz);
        const float amplitude = 0.25f;

        const auto out = run (fx, sine (settle + length, hz, rate, amplitude));
        return toDb (amplitudeAt (out.left, settle, length, hz, rate) / amplitude);
    }

    // Divides by the requested length even when the signal ends sooner, so the part beyond the end
    // counts as silence.
    inline double rms (const std::vector<float>& x, size_t start, size_t length)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + length && i < x.size(); ++i)
            sum += (double) x[i] * (double) x[i];
        return std::sqrt (sum / (double) length);
    }

    /** Index of the first sample from `from` on whose magnitude exceeds the threshold. */
    inline size_t onsetIndex (const std::vector<float>& x, size_t from, float threshold)
    {
        for (size_t i = from; i < x.size(); ++i)
            if (std::abs (x[i]) > threshold)
                return i;
        // The size, one past the last index, means that no sample exceeded the threshold.
        return x.size();
    }

    // The explicit finiteness test is needed because a NaN compares false with the bound and would
    // otherwise pass.
    inline bool allFiniteAndBelow (const Stereo& s, float bound)
    {
        for (size_t i = 0; i < s.left.size(); ++i)
            if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i])
                || std::abs (s.left[i]) > bound || std::abs (s.right[i]) > bound)
                return false;
        return true;
    }

    // Sample rates for tests that must hold at low and high rates alike.
    inline const double allRates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 };
}
