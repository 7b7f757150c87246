#pragma once

#include "SoundFontTestSupport.h"

#include "JuceSoundFontSource.h"
#include "OrnEngine.h"
#include "OrnSoundFontLibrary.h"
#include "TemporaryRoot.h"

#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace sflib
{

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    return messageloop::runUntil (condition, timeoutMs);
}

inline void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}

constexpr const char* timidityFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr const char* fluidFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

/** A fresh data folder, an engine and a library on it; EXT SRC starts at SOUNDFONT. */
struct LibraryRig
{
    LibraryRig()
    {
        engine.setParameter (8, 2);
        library = std::make_unique<OrnSoundFontLibrary> (engine);
    }

    ~LibraryRig()
    {
        library.reset();
        pumpFor (5);   // results posted by jobs find the library gone
    }

    juce::File folder() const { return OrnSoundFontLibrary::getSoundFontsFolder(); }

    juce::File put (const juce::String& name, const orktest::Bytes& bytes) const
    {
        auto f = folder().getChildFile (name);
        f.replaceWithData (bytes.data(), bytes.size());
        return f;
    }

    juce::File putCopyOf (const juce::String& path, const juce::String& name) const
    {
        auto f = folder().getChildFile (name);
        juce::File (path).copyFileTo (f);
        return f;
    }

    /** Waits for the next folder rebuild after a change on disk. */
    bool waitForFiles (const std::function<bool (const juce::StringArray&)>& condition, int timeoutMs = 5000)
    {
        library->rescan();
        return pumpUntil ([&] { return condition (library->getSoundFontFiles()); }, timeoutMs);
    }

    bool waitForStatus (int status, int timeoutMs = 10000)
    {
        return pumpUntil ([&] { return library->getLoadStatus() == status; }, timeoutMs);
    }

    TemporaryRoot root;
    OrnEngine engine;
    std::unique_ptr<OrnSoundFontLibrary> library;
};

/** One looping sine cycle set: periods of periodFrames at rate, root key 69. */
inline orktest::Bytes buildSineSoundFont (uint32_t rate, int periodFrames, int pitchCorrection,
                                          const std::vector<orktest::Gen>& extraZone = {}, uint16_t sampleType = 1)
{
    const int periods = 40;
    const uint32_t frames = (uint32_t) (periods * periodFrames);
    std::vector<int16_t> data (frames + 46);

    for (uint32_t i = 0; i < frames; ++i)
        data[i] = (int16_t) std::lround (12000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * i / periodFrames));

    auto zone = extraZone;
    zone.push_back ({ 54, 1 });
    zone.push_back ({ 53, 0 });

    const orktest::TestSample sample { "Sine", 0, frames, 0, frames, rate, 69, pitchCorrection, sampleType };
    return orktest::buildSoundFont2 ({ { "Sine Lead", 5, 0, { { { 41, 0 } } } } }, { { "Sine", { zone } } }, { sample }, data);
}

/** A loaded model of a file, with the samples of one preset. */
inline std::shared_ptr<ork::SoundFont> loadModel (const juce::File& file, int preset = 0)
{
    std::string message;
    auto model = ork::SoundFont::parse (ork::JuceSoundFontSource (file.getFullPathName()), message);

    if (model != nullptr && ! model->loadPresetSamples (preset, message))
        return {};

    return model;
}

/** Peak frequency of a signal in a band, from a zero-padded Hann-windowed FFT with parabolic
    interpolation of the log magnitude; resolution well under a cent for a second of tone. */
inline double fftPeakFrequency (const std::vector<float>& x, size_t from, size_t to, double rate, double lo, double hi)
{
    size_t n = 1;
    while (n < 8 * (to - from))
        n <<= 1;

    std::vector<std::complex<double>> a (n);
    const size_t len = to - from;

    for (size_t i = 0; i < len; ++i)
        a[i] = x[from + i] * (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) (len - 1)));

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }

    for (size_t size = 2; size <= n; size <<= 1)
    {
        const double angle = -2.0 * juce::MathConstants<double>::pi / (double) size;
        const std::complex<double> w (std::cos (angle), std::sin (angle));

        for (size_t i = 0; i < n; i += size)
        {
            std::complex<double> t (1.0, 0.0);
            for (size_t k = 0; k < size / 2; ++k)
            {
                const auto u = a[i + k], v = a[i + k + size / 2] * t;
                a[i + k] = u + v;
                a[i + k + size / 2] = u - v;
                t *= w;
            }
        }
    }

    const auto binOf = [&] (double f) { return (size_t) std::lround (f * (double) n / rate); };
    size_t best = binOf (lo);

    for (size_t k = binOf (lo); k <= binOf (hi) && k + 1 < n / 2; ++k)
        if (std::abs (a[k]) > std::abs (a[best]))
            best = k;

    const double l = std::log (std::abs (a[best - 1]) + 1e-30);
    const double c = std::log (std::abs (a[best]) + 1e-30);
    const double r = std::log (std::abs (a[best + 1]) + 1e-30);
    const double offset = 0.5 * (l - r) / (l - 2.0 * c + r);
    return ((double) best + offset) * rate / (double) n;
}

inline double centsBetween (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

} // namespace sflib
