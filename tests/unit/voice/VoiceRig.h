#pragma once

#include <cmath>
#include <vector>

#include "OrnCore.h"
#include "RampManager.h"

/** A voice wired the way the engine wires it (ramps stepped per sample, idle skipping per block,
    system settings at their defaults), without the effects, so that what a test measures is the
    voice alone. */
struct VoiceRig
{
    explicit VoiceRig (double rate, int oversamplingType = 0)
    {
        voice.setRamp (&ramps);
        voice.prepare (rate);

        for (int i = 0; i < voice.getNumParameters(); ++i)
            voice.setParameter (i, voice.getParameterDefault (i));

        voice.setTuning (440.0f);
        voice.setBreathController (2);
        voice.setGlideController (5);
        voice.setVibratoController (1);
        voice.setBreathSmoothingType (0);
        voice.setBreathSmoothingTime (0.11f);
        voice.setAllPassFrequency (0.675f);
        voice.setAllPassResonance (0.5f);
        voice.setAllPassGain (1.0f);
        voice.setBandPassFrequency (500.0f);
        voice.setBandPassBandwidth (0.5f);
        voice.designBandPass();
        voice.setBandPassGain (1.0f);
        voice.setTranspose (0);
        voice.setVibratoReturn (1.4f);
        voice.setVibratoSmoothing (0.11f);
        voice.setBendToVibrato (0.0f);
        voice.setVibratoDepth (1.5f);
        voice.setGlideDepth (0.5f);
        voice.setBreathCurve (0.0f);
        voice.setOversampling (oversamplingType);
    }

    void midi (int status, int data1, int data2 = 0) { voice.handleMidi (status, data1, data2); }
    void breath (int value) { midi (0xb0, 2, value); }
    void noteOn (int note) { midi (0x90, note, 100); }
    void noteOff (int note) { midi (0x80, note, 0); }
    void bend (int value14) { midi (0xe0, value14 & 0x7f, value14 >> 7); }

    /** Renders n samples in blocks, as the engine's render does between MIDI events; input(i)
        gives the audio input that the voice's external source hears at sample i. */
    template <typename Input>
    std::vector<float> render (int n, Input&& input, int block = 64)
    {
        std::vector<float> out;
        out.reserve ((size_t) n);

        for (int done = 0; done < n; done += block)
        {
            const int len = std::min (block, n - done);
            const bool skipped = voice.skip (len);

            for (int i = 0; i < len; ++i)
            {
                float l = input (done + i), r = l;
                if (skipped)
                    l = 0.0f;
                else
                {
                    voice.setAnalogAmount (analogAmount);
                    voice.process (&l, &r);
                }
                out.push_back (l);
                ramps.step();
            }

            if (! skipped)
                voice.checkIdle (len);
            else
            {
                if (firstSkipped < 0)
                    firstSkipped = rendered + done;
                skippedTotal += len;
            }
        }

        rendered += n;
        return out;
    }

    std::vector<float> render (int n, int block = 64)
    {
        return render (n, [] (int) { return 0.0f; }, block);
    }

    RampManager ramps;
    OrnCore voice;
    float analogAmount = 0.0f;
    long long skippedTotal = 0;
    long long firstSkipped = -1;   // sample index of the first skipped block, -1 before any
    long long rendered = 0;
};

/** Level of a block of samples in dB full scale (RMS). */
inline double rmsDb (const std::vector<float>& x, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) std::max<size_t> (1, to - from) + 1.0e-30);
}

/** Fundamental frequency by autocorrelation-free period measurement: the mean distance between
    upward zero crossings, each located by linear interpolation, after removing the mean. Good to
    well under a cent over a second of a steady tone. */
inline double measureFrequency (const std::vector<float>& x, size_t from, size_t to, double rate)
{
    double mean = 0.0;
    for (size_t i = from; i < to; ++i)
        mean += x[i];
    mean /= (double) (to - from);

    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
    {
        const double a = x[i - 1] - mean, b = x[i] - mean;
        if (a < 0.0 && b >= 0.0)
        {
            const double t = (double) (i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    if (crossings < 2)
        return 0.0;
    return rate * (crossings - 1) / (last - first);
}

inline double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }
