#pragma once

// What a listener would notice of a sound, measured so that two forms of the voice's arithmetic
// can be compared by ear-sized tolerances rather than by bits: the level of the breath swell and
// of the held tone, the fundamental's pitch, and the third-octave band levels of the held tone.
// The set of sounds is every factory program plus the first program with the voice's rarer paths
// switched on, each as one held note swelling in on breath, at oversampling 4 and 16.
// tools/MakeSoundFeatures.cpp writes the set's features to a file; the voice's sound check
// renders the set again and compares.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OrnEngine.h"
#include "VoicePaths.h"

namespace soundfeatures
{
    constexpr double rate = 44100.0;
    constexpr int length = 44100;          // one second: a quarter of swell, the rest held
    constexpr int swellLength = 11025;
    constexpr int windowLength = 32768;    // the held tone's analysis window, the render's end
    constexpr int note = 57;
    constexpr int firstBand = -16, lastBand = 12;   // third octaves 25 Hz .. 16 kHz around 1 kHz
    constexpr int numBands = lastBand - firstBand + 1;
    constexpr double unpitched = 1.0e9;

    struct Sound
    {
        std::string name;
        int program = 0;
        std::vector<std::pair<int, int>> edits;   // parameter index, value
        int oversamplingType = 0;                 // 0: x4, 1: x16
    };

    struct Features
    {
        double swellDb = 0.0, heldDb = 0.0;
        double pitchCents = unpitched;            // against 440 Hz; unpitched when no clear period
        std::vector<double> bandsDb;
    };

    /** Every factory program, then the first program with each of the voice's rarer paths. */
    inline std::vector<Sound> sounds()
    {
        const auto& variants = voicepaths::rarePaths();

        std::vector<Sound> set;
        for (int type = 0; type < 2; ++type)
        {
            const std::string factor = type == 0 ? "x4" : "x16";
            for (int p = 0; p < OrnEngine::numFactoryPrograms; ++p)
                set.push_back ({ factor + " program " + std::to_string (p), p, {}, type });
            for (size_t v = 0; v < variants.size(); ++v)
                set.push_back ({ factor + " variant " + std::to_string (v), 0, variants[v], type });
        }
        return set;
    }

    /** One note held through a breath swell over the first quarter second, with the effects
        bypassed so that the voice is what is heard. A lead of a few samples lets the breath
        start that much after the note: a shift no player could hear, which shows how far a
        sound's features move for no audible reason. */
    inline std::vector<float> render (const Sound& s, int lead = 0)
    {
        auto engine = std::make_unique<OrnEngine>();
        engine->prepare (rate);
        engine->selectProgram (s.program);
        for (const auto& [index, value] : s.edits)
            engine->setParameter (index, value);
        for (auto b : { OrnEngine::bypassExciter, OrnEngine::bypassDoubling, OrnEngine::bypassDelay, OrnEngine::bypassReverb })
            engine->setSystemSetting (b, 1.0f);
        engine->setSystemSetting (OrnEngine::oversampling, (float) s.oversamplingType);

        std::vector<float> left ((size_t) length), right ((size_t) length);
        constexpr int step = 441;   // a breath message every 10 ms
        engine->handleMidi (0xb0, 2, 0);
        engine->handleMidi (0x90, note, 100);
        if (lead > 0)
            engine->render (left.data(), right.data(), lead);
        for (int at = lead; at < length; at += step)
        {
            const int breath = std::min (110, 110 * at / swellLength);
            engine->handleMidi (0xb0, 2, breath);
            engine->render (left.data() + at, right.data() + at, std::min (step, length - at));
        }
        return left;
    }

    inline double levelDb (const float* x, int n)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) x[i] * x[i];
        return 10.0 * std::log10 (sum / n + 1.0e-20);
    }

    /** In-place radix-2 transform; n a power of two. */
    inline void fft (std::vector<std::complex<double>>& a, bool inverse)
    {
        const size_t n = a.size();
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (a[i], a[j]);
        }
        for (size_t len = 2; len <= n; len <<= 1)
        {
            const double angle = 2.0 * M_PI / (double) len * (inverse ? 1.0 : -1.0);
            const std::complex<double> w (std::cos (angle), std::sin (angle));
            for (size_t i = 0; i < n; i += len)
            {
                std::complex<double> wk (1.0);
                for (size_t k = 0; k < len / 2; ++k)
                {
                    const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                    wk *= w;
                }
            }
        }
    }

    /** The period by the normalised square difference of the window with itself: the first
        of its peaks that comes within 10 % of the highest, refined by a parabola through it.
        Noise, with no peak above 0.6, has no pitch. */
    inline double pitchCents (const float* x, int n)
    {
        std::vector<std::complex<double>> a ((size_t) (2 * n));
        for (int i = 0; i < n; ++i)
            a[(size_t) i] = x[i];
        fft (a, false);
        for (auto& c : a)
            c = std::norm (c);
        fft (a, true);

        const int minLag = (int) (rate / 2000.0), maxLag = (int) (rate / 30.0);
        std::vector<double> nsdf ((size_t) maxLag + 2, 0.0);
        double m = 0.0;
        for (int i = 0; i < n; ++i)
            m += 2.0 * (double) x[i] * x[i];
        for (int lag = 0; lag <= maxLag + 1; ++lag)
        {
            if (lag > 0)
                m -= (double) x[lag - 1] * x[lag - 1] + (double) x[n - lag] * x[n - lag];
            nsdf[(size_t) lag] = m > 1.0e-12 ? 2.0 * a[(size_t) lag].real() / (double) a.size() / m : 0.0;
        }

        std::vector<int> peaks;
        double highest = 0.0;
        for (int lag = minLag; lag <= maxLag; ++lag)
            if (nsdf[(size_t) lag] > 0.0 && nsdf[(size_t) lag] >= nsdf[(size_t) lag - 1] && nsdf[(size_t) lag] > nsdf[(size_t) lag + 1])
            {
                peaks.push_back (lag);
                highest = std::max (highest, nsdf[(size_t) lag]);
            }
        if (highest < 0.6)
            return unpitched;

        const int lag = *std::find_if (peaks.begin(), peaks.end(), [&] (int p) { return nsdf[(size_t) p] >= 0.9 * highest; });
        const double y0 = nsdf[(size_t) lag - 1], y1 = nsdf[(size_t) lag], y2 = nsdf[(size_t) lag + 1];
        const double denominator = y0 - 2.0 * y1 + y2;
        const double period = lag + (juce::exactlyEqual (denominator, 0.0) ? 0.0 : 0.5 * (y0 - y2) / denominator);
        return 1200.0 * std::log2 (rate / period / 440.0);
    }

    /** Power in each third octave of a Hann-windowed spectrum, in dB against full scale. */
    inline std::vector<double> bandsDb (const float* x, int n)
    {
        std::vector<std::complex<double>> a ((size_t) n);
        for (int i = 0; i < n; ++i)
            a[(size_t) i] = x[i] * (0.5 - 0.5 * std::cos (2.0 * M_PI * i / n));
        fft (a, false);

        std::vector<double> bands;
        for (int b = firstBand; b <= lastBand; ++b)
        {
            const double centre = 1000.0 * std::pow (2.0, b / 3.0);
            const int lo = (int) std::ceil (centre * std::pow (2.0, -1.0 / 6.0) * n / rate);
            const int hi = (int) std::floor (centre * std::pow (2.0, 1.0 / 6.0) * n / rate);
            double power = 0.0;
            for (int k = lo; k <= hi && k < n / 2; ++k)
                power += std::norm (a[(size_t) k]);
            bands.push_back (10.0 * std::log10 (4.0 * power / ((double) n * n * 0.375) + 1.0e-20));
        }
        return bands;
    }

    /** Some sounds beat or ring chaotically, and an inaudible change moves their measured
        features: the largest move that the leads of one to eight samples make, per feature,
        widens the sound's tolerances. */
    inline Features spread (const Sound& s, const Features& exact);

    inline Features measure (const std::vector<float>& x)
    {
        const float* held = x.data() + (x.size() - (size_t) windowLength);
        return { levelDb (x.data(), swellLength), levelDb (held, windowLength), pitchCents (held, windowLength),
                 bandsDb (held, windowLength) };
    }

    inline std::string format (const std::string& name, const Features& f)
    {
        char buffer[64];
        std::string line = name + " |";
        std::snprintf (buffer, sizeof (buffer), " %.3f %.3f ", f.swellDb, f.heldDb);
        line += buffer;
        if (juce::exactlyEqual (f.pitchCents, unpitched))
            line += "- |";
        else
        {
            std::snprintf (buffer, sizeof (buffer), "%.3f |", f.pitchCents);
            line += buffer;
        }
        for (double b : f.bandsDb)
        {
            std::snprintf (buffer, sizeof (buffer), " %.2f", b);
            line += buffer;
        }
        return line;
    }

    /** Reads a line that format wrote; false for one that does not parse. */
    inline bool parse (const std::string& line, std::string& name, Features& f)
    {
        const auto bar = line.find (" |");
        if (bar == std::string::npos)
            return false;
        name = line.substr (0, bar);
        std::istringstream in (line.substr (bar + 2));
        std::string pitch, separator;
        if (! (in >> f.swellDb >> f.heldDb >> pitch >> separator) || separator != "|")
            return false;
        f.pitchCents = pitch == "-" ? unpitched : std::stod (pitch);
        f.bandsDb.clear();
        for (double b; in >> b;)
            f.bandsDb.push_back (b);
        return f.bandsDb.size() == (size_t) numBands;
    }

    inline Features spread (const Sound& s, const Features& exact)
    {
        Features most { 0.0, 0.0, 0.0, std::vector<double> ((size_t) numBands, 0.0) };
        for (int lead = 1; lead <= 8; ++lead)
        {
            const auto f = measure (render (s, lead));
            most.swellDb = std::max (most.swellDb, std::abs (f.swellDb - exact.swellDb));
            most.heldDb = std::max (most.heldDb, std::abs (f.heldDb - exact.heldDb));
            if (! juce::exactlyEqual (f.pitchCents, unpitched) && ! juce::exactlyEqual (exact.pitchCents, unpitched))
                most.pitchCents = std::max (most.pitchCents, std::abs (f.pitchCents - exact.pitchCents));
            for (size_t b = 0; b < (size_t) numBands; ++b)
                most.bandsDb[b] = std::max (most.bandsDb[b], std::abs (f.bandsDb[b] - exact.bandsDb[b]));
        }
        return most;
    }

    inline std::string spreadName (const std::string& name) { return name + " spread"; }
}
