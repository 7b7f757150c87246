/*
 * Makes the inputs for the tape tests and unpacks the results. A seeded bank goes through makeDump
 * and encode to become a WAV image, and samplesOf turns that back into samples. As floats these
 * can be resampled or given noise, wrapped again by makeWav or makeCompressed, and handed to
 * decodeFile. The floats stay on the 16-bit scale, -32768 to 32767, until makeCompressed divides
 * them down. Random content depends on a seed, so a failing case can be repeated.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>

#include "TapeDump.h"
#include "TapeDecoder.h"
#include "TapeEncoder.h"

namespace tapetest
{
    using Program = std::array<uint8_t, TapeProgramLayout::size>;
    using Dump = std::vector<uint8_t>;

    /** Parameter ranges shaped like the product's: pitches -12..24, bipolar depths, small choice
        lists; every default differs from the values the tests write, so a missed field shows. */
    class Limits : public TapeParameterLimits
    {
    public:
        // The first loop gives each parameter a range of 0 to 100 and a scattered default from 5
        // to 94, for example 20 * 7 % 90 + 5 = 55 for parameter 20. The calls after it overwrite
        // single entries, so they have to come later.
        Limits()
        {
            for (int p = 0; p < TapeProgramLayout::numParameters; ++p)
                set (p, 0, 100, (p * 7) % 90 + 5);

            for (int p : { 0, 31 })                 set (p, -12, 24, 0);
            for (int p : { 1, 32, 7 })              set (p, -50, 50, 3);
            for (int p : { 2, 33, 63 })             set (p, 0, 3, 1);
            for (int p : { 5, 62, 64 })             set (p, 0, 1, 0);
            for (int p = 26; p <= 30; ++p)          set (p, -100, 100, 11);
            for (int p = 52; p <= 60; ++p)          set (p, -100, 100, 12);
            for (int p = 65; p <= 76; ++p)          set (p, 0, 15, 2);
            for (int p : { 61, 77 })                set (p, 0, 12, 2);
            set (8, 0, 3, 2);
            set (78, 0, 2, 1);                      // glide mode
            set (83, 0, 3, 1);                      // breath smoothing mode
            for (int p : { 110, 112, 116, 120 })    set (p, 0, 100, 40);
        }

        int getParameterMin (int p) const override     { return lo[(size_t) p]; }
        int getParameterMax (int p) const override     { return hi[(size_t) p]; }
        int getParameterDefault (int p) const override { return def[(size_t) p]; }

        void set (int p, int minimum, int maximum, int defaultValue)
        {
            lo[(size_t) p] = minimum;
            hi[(size_t) p] = maximum;
            def[(size_t) p] = defaultValue;
        }

    private:
        std::array<int, TapeProgramLayout::numParameters> lo {}, hi {}, def {};
    };

    // Parameters are stored as signed bytes. Going through int8_t restores the sign: setValue
    // stores -12 as 0xF4, and this returns -12 rather than 244. Values must fit -128 to 127.
    inline int value (const Program& p, int index) { return (int) (int8_t) p[(size_t) index]; }
    inline void setValue (Program& p, int index, int v) { p[(size_t) index] = (uint8_t) (int8_t) v; }

    inline void setName (Program& p, const std::string& name)
    {
        // Clears everything from the name offset to the end of the program first, so a shorter
        // name leaves no letters of the old one. A name that fills the field has no terminating
        // zero.
        std::fill (p.begin() + TapeProgramLayout::nameOffset, p.end(), 0);
        std::memcpy (p.data() + TapeProgramLayout::nameOffset, name.data(),
                     std::min (name.size(), (size_t) TapeProgramLayout::nameSize));
    }

    inline std::string tapeName (const uint8_t* dump, int record)
    {
        // Takes the full fixed length, so whatever pads the name on the tape is part of the result
        // and of a comparison.
        return std::string (reinterpret_cast<const char*> (dump + TapeBankDump::nameOffset (record)),
                            (size_t) TapeBankDump::nameLength);
    }

    /** A bank of 128 programs whose values all lie inside the tape's ranges. */
    inline std::vector<Program> makeBank (uint32_t seed = 1)
    {
        static const char* const stems[] = { "FLUTE", "Brass", "Reed", "Lead", "Pad", "Sax", "Horn", "Synth" };
        std::mt19937 rng (seed);
        auto uniform = [&rng] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (rng); };

        std::vector<Program> bank (128);

        for (int n = 0; n < 128; ++n)
        {
            Program& p = bank[(size_t) n];

            // Fills every parameter first, then redraws the narrower ones below. Each draw
            // advances the generator, so adding or reordering a draw changes all values that
            // follow for the same seed.
            for (int i = 0; i < TapeProgramLayout::numParameters; ++i)
                setValue (p, i, uniform (0, 100));

            for (int i : { 0, 31 })         setValue (p, i, uniform (-12, 24));
            for (int i : { 1, 32, 7 })      setValue (p, i, uniform (-50, 50));
            for (int i : { 2, 33, 63 })     setValue (p, i, uniform (0, 3));
            for (int i : { 5, 62, 64 })     setValue (p, i, uniform (0, 1));
            for (int i = 65; i <= 76; ++i)  setValue (p, i, uniform (0, 15));
            setValue (p, 61, uniform (0, 7));
            // Parameter 77 repeats the value just drawn for 61 instead of getting its own, so the
            // two are equal in each program.
            setValue (p, 77, value (p, 61));

            setName (p, std::string (stems[n % 8]) + " " + std::to_string (n));
        }

        return bank;
    }

    inline Dump makeDump (const std::vector<Program>& bank, int base)
    {
        Dump dump ((size_t) TapeBankDump::size);
        // The callback hands out pointers into the caller's bank without copying, so the bank must
        // hold a program for each index asked for and must outlive the call.
        const bool ok = buildTapeDump ([&bank] (int n) { return bank[(size_t) n].data(); }, dump.data(), base);
        jassert (ok);
        juce::ignoreUnused (ok);
        return dump;
    }

    inline std::vector<int16_t> samplesOf (const juce::MemoryBlock& wav)
    {
        // The block must be at least as long as the header, because the unsigned subtraction would
        // wrap for a shorter one.
        const size_t n = (wav.getSize() - (size_t) TapeSignal::wavHeaderSize) / 2;
        std::vector<int16_t> s (n);
        auto* p = static_cast<const uint8_t*> (wav.getData()) + TapeSignal::wavHeaderSize;

        // Joins the low byte and the high byte, so the result does not depend on the machine's
        // byte order. FF FF becomes 65535 and then -1.
        for (size_t i = 0; i < n; ++i)
            s[i] = (int16_t) (p[2 * i] | (p[2 * i + 1] << 8));

        return s;
    }

    inline juce::MemoryBlock encode (const Dump& dump)
    {
        juce::MemoryBlock wav;
        juce::String error;
        const bool ok = encodeTapeDump (dump.data(), dump.size(), wav, error, nullptr, {});
        jassert (ok);
        juce::ignoreUnused (ok);
        return wav;
    }

    /** A canonical 16-bit PCM WAV image written independently of the encoder. */
    inline juce::MemoryBlock makeWav (const std::vector<std::vector<float>>& channels, int rate,
                                      int bits = 16, int formatTag = 1)
    {
        const auto numChannels = (uint32_t) channels.size();
        // The first channel sets the length, so there must be at least one channel and none may be
        // shorter than the first.
        const auto frames = (uint32_t) channels[0].size();
        const uint32_t bytesPerSample = (uint32_t) bits / 8;
        const uint32_t dataSize = frames * numChannels * bytesPerSample;

        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // 36 is the 44-byte header without its first eight bytes. With 100 stereo frames at 16
        // bits, the data takes 400 bytes and this field holds 436.
        out.writeInt ((int) (dataSize + 36));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort ((short) formatTag);
        out.writeShort ((short) numChannels);
        out.writeInt (rate);
        out.writeInt ((int) ((uint32_t) rate * numChannels * bytesPerSample));
        out.writeShort ((short) (numChannels * bytesPerSample));
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt ((int) dataSize);

        for (uint32_t f = 0; f < frames; ++f)
            for (auto& c : channels)
            {
                const float v = juce::jlimit (-32768.0f, 32767.0f, std::round (c[f]));

                // Eight-bit WAV samples are unsigned around 128: -32768 becomes 0, 0 becomes 128
                // and 32767 becomes 255. Other widths are written as two bytes, so bits should be
                // 8 or 16. The format tag changes only the header.
                if (bits == 8)
                    out.writeByte ((char) (uint8_t) ((int) (v / 256.0f) + 128));
                else
                    out.writeShort ((short) v);
            }

        return out.getMemoryBlock();
    }

    inline std::vector<float> toFloat (const std::vector<int16_t>& s)
    {
        return std::vector<float> (s.begin(), s.end());
    }

    /** Band-limited resampling with a Blackman-windowed sinc; ratio is input samples per output
        sample. Playing a recording 2 % fast is ratio 1.02 at an unchanged rate. */
    inline std::vector<float> resample (const std::vector<float>& x, double ratio)
    {
        constexpr int phases = 1024;
        // When the ratio is above 1, the cutoff drops below the input's band limit to prevent
        // aliasing, and the filter widens to match. At 1.02, fc is about 0.98, half is 17 and each
        // output sample uses 34 taps.
        const double fc = std::min (1.0, 1.0 / ratio);
        const int half = (int) std::ceil (16.0 / fc);
        const int width = 2 * half;

        // One row of taps for each of 1024 fractional positions, computed ahead so that the loop
        // over the output needs no sines.
        std::vector<float> table ((size_t) (phases * width));

        for (int ph = 0; ph < phases; ++ph)
            for (int k = 0; k < width; ++k)
            {
                const double d = (k - half + 1) - ph / (double) phases;     // tap distance from t
                const double a = juce::MathConstants<double>::pi * fc * d;
                // The centre tap would be 0 / 0, so the limit value 1 is used there.
                const double sinc = std::abs (a) < 1e-12 ? 1.0 : std::sin (a) / a;
                const double w = 0.42 + 0.5 * std::cos (juce::MathConstants<double>::pi * d / half)
                                 + 0.08 * std::cos (2.0 * juce::MathConstants<double>::pi * d / half);
                table[(size_t) (ph * width + k)] = (float) (fc * sinc * w);
            }

        // Needs a non-empty input, as size() - 1 would wrap. The count keeps t within the input:
        // 1001 samples at ratio 1.02 give 980 outputs.
        const auto outCount = (size_t) ((double) (x.size() - 1) / ratio);
        std::vector<float> y (outCount);

        for (size_t n = 0; n < outCount; ++n)
        {
            const double t = (double) n * ratio;
            const auto k0 = (long) std::floor (t);
            // A fraction just below 1 can round up to 1024, one row past the table, so it is held
            // at the last row.
            const int ph = std::min (phases - 1, (int) std::lround ((t - (double) k0) * phases));
            const float* h = table.data() + ph * width;
            double acc = 0.0;

            for (int k = 0; k < width; ++k)
            {
                // Tap half - 1 falls on k0, matching the tap distance used to build the table; the
                // two formulas must change together. Positions outside the input count as silence.
                const long i = k0 + k - half + 1;

                if (i >= 0 && i < (long) x.size())
                    acc += (double) x[(size_t) i] * h[k];
            }

            y[n] = (float) acc;
        }

        return y;
    }

    inline void addNoise (std::vector<float>& x, double rms, uint32_t seed)
    {
        // A fresh generator for each call, so equal seeds and lengths give the same noise. The rms
        // is in the units of the samples.
        std::mt19937 rng (seed);
        std::normal_distribution<double> noise (0.0, rms);

        for (auto& v : x)
            v += (float) noise (rng);
    }

    /** Writes a recording through one of the framework's compressed formats. */
    inline juce::MemoryBlock makeCompressed (juce::AudioFormat& format, const std::vector<float>& mono,
                                             int rate, int quality)
    {
        juce::MemoryBlock block;
        auto* stream = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream, rate, 1, 16, {}, quality));

        // The writer takes over the stream only when it is created. On failure the stream is still
        // ours to delete, and the caller gets an empty block.
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }

        juce::AudioBuffer<float> buffer (1, 8192);

        for (size_t pos = 0; pos < mono.size();)
        {
            const int n = (int) std::min<size_t> (8192, mono.size() - pos);

            for (int i = 0; i < n; ++i)
                buffer.setSample (0, i, mono[pos + (size_t) i] / 32768.0f);

            writer->writeFromAudioSampleBuffer (buffer, 0, n);
            pos += (size_t) n;
        }

        // Destroying the writer finishes the file and releases the stream that writes into block,
        // so this must happen before block is returned.
        writer.reset();
        return block;
    }

    struct Decoded
    {
        bool ok = false;
        juce::String error;
        // Prefilled with 0xEE at full dump size, so the decoder has room to write and a test can
        // tell which bytes it left alone.
        Dump dump = Dump ((size_t) TapeBankDump::size, 0xEE);
    };

    inline Decoded decodeFile (const juce::MemoryBlock& file, TapeDecodeOptions options = {})
    {
        Decoded d;
        d.ok = decodeTapeRecording (file.getData(), file.getSize(), d.dump.data(), d.error, options);
        return d;
    }
}
