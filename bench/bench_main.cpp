// Offline speed of the voice and of the whole engine: renders one minute of a scripted wind phrase
// on one thread and prints the real-time factor (seconds of audio per second of CPU time).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "OrnCore.h"
#include "OrnEngine.h"
#include "BenchPhrase.h"
#include "SoundFontBench.h"
#include "RampManager.h"
#include "VoicePaths.h"

namespace
{
    using namespace bench;

    /** The voice alone, driven the way the engine drives it: idle skipping per span, ramps
        stepped per sample. */
    double run (double rate, int oversamplingType, bool silentVoice, double seconds, float& checksum, OutputHash& hash)
    {
        juce::ScopedNoDenormals noDenormals;

        RampManager ramps;
        OrnCore voice;
        voice.setRamp (&ramps);
        voice.prepare (rate);
        for (int i = 0; i < voice.getNumParameters(); ++i)
            voice.setParameter (i, voice.getParameterDefault (i));
        voice.setParameter (78, 1); // glide between the notes
        voice.setOversampling (oversamplingType);

        const auto events = silentVoice ? std::vector<Event>() : makePhrase (rate, seconds);

        auto render = [&] (float* l, float* r, int n)
        {
            const bool idle = voice.skip (n);
            for (int i = 0; i < n; ++i)
            {
                if (! idle)
                {
                    voice.setAnalogAmount (0.01f);
                    voice.process (l + i, r + i);
                }
                ramps.step();
            }
            if (! idle)
                voice.checkIdle (n);
        };

        auto midi = [&] (const Event& e) { voice.handleMidi (e.status, e.data1, e.data2); };

        return seconds / play (events, (int) (rate * seconds), render, midi, checksum, hash);
    }

    /** The whole engine as the processor drives it: voice at oversampling 4 and all five effects
        acting, with mixes a program that uses every effect would have. */
    double runChain (double rate, double seconds, float& checksum, OutputHash& hash)
    {
        juce::ScopedNoDenormals noDenormals;

        auto engine = std::make_unique<OrnEngine>();
        engine->prepare (rate);
        engine->selectProgram (0);
        engine->setParameter (78, 1); // glide between the notes

        // exciter, doubling, delay, reverb, master equaliser
        const int effectValues[15] = { 90, 30, 40, 30, 70, 20, 30, 25, 70, 30, 100, 20, 3, 2, 0 };
        for (int i = 0; i < 15; ++i)
            engine->setParameter (109 + i, effectValues[i]);

        for (int s : { OrnEngine::bypassExciter, OrnEngine::bypassDoubling, OrnEngine::bypassDelay, OrnEngine::bypassReverb })
            engine->setSystemSetting (s, 0.0f);
        engine->setSystemSetting (OrnEngine::oversampling, 0.0f);

        const auto events = makePhrase (rate, seconds);
        auto render = [&] (float* l, float* r, int n) { engine->render (l, r, n); };
        auto midi = [&] (const Event& e) { engine->handleMidi (e.status, e.data1, e.data2); };

        return seconds / play (events, (int) (rate * seconds), render, midi, checksum, hash);
    }

    /** Prints a hash of every factory program's phrase through the whole engine at each
        oversampling factor, so that a change meant only for speed can be shown to leave every
        sound as it was (compare the lists of two builds). */
    void printSoundHashes (double rate, double seconds)
    {
        juce::ScopedNoDenormals noDenormals;

        // Beyond the factory programs, the first program with each of the voice's rarer paths.
        const auto& variants = voicepaths::rarePaths();

        for (int factor = 0; factor < 3; ++factor)
            for (int program = 0; program < 128 + (int) variants.size(); ++program)
            {
                auto engine = std::make_unique<OrnEngine>();
                engine->prepare (rate);
                engine->selectProgram (program < 128 ? program : 0);
                if (program >= 128)
                    for (const auto& [index, value] : variants[(size_t) (program - 128)])
                        engine->setParameter (index, value);
                engine->setSystemSetting (OrnEngine::oversampling, (float) factor);

                const auto events = makePhrase (rate, seconds);
                auto render = [&] (float* l, float* r, int n) { engine->render (l, r, n); };
                auto midi = [&] (const Event& e) { engine->handleMidi (e.status, e.data1, e.data2); };
                float checksum = 0.0f;
                OutputHash hash;
                play (events, (int) (rate * seconds), render, midi, checksum, hash);
                std::printf ("oversampling %d %s %3d output %016llx\n", 4 << (2 * factor), program < 128 ? "program" : "variant",
                             program < 128 ? program : program - 128, (unsigned long long) hash.value);
            }
    }
}

int main (int argc, char** argv)
{
    if (argc > 1 && std::strcmp (argv[1], "sounds") == 0)
    {
        printSoundHashes (44100.0, argc > 2 ? std::atof (argv[2]) : 4.0);
        return 0;
    }

    // Optional arguments pick one case (0 idle, 1..3 oversampling 4, 16, 64, 4 the full chain)
    // and the length in seconds, for profiling; "sounds" lists the factory programs' hashes.
    const int only = argc > 1 ? std::atoi (argv[1]) : -1;
    const double rate = 44100.0;
    const double seconds = argc > 2 ? std::atof (argv[2]) : 60.0;

    struct Case { const char* name; int type; bool silent; double target; };
    const Case cases[] = {
        { "idle voice", 0, true, 5000.0 },
        { "oversampling 4", 0, false, 200.0 },
        { "oversampling 16", 1, false, 55.0 },
        { "oversampling 64", 2, false, 14.0 },
    };

    std::printf ("ORK8810 voice, %g s of a wind phrase at %g Hz, one thread\n", seconds, rate);

    for (int i = 0; i < 4; ++i)
    {
        if (only >= 0 && only != i)
            continue;
        const auto& c = cases[i];
        float checksum = 0.0f;
        OutputHash hash;
        const double factor = run (rate, c.type, c.silent, seconds, checksum, hash);
        std::printf ("%-16s %10.1fx real time  (target %6.0fx) %s  [checksum %.3f, output %016llx]\n", c.name, factor, c.target,
                     factor >= c.target ? "ok" : "BELOW TARGET", (double) checksum, (unsigned long long) hash.value);
    }

    if (only < 0 || only == 4)
    {
        float checksum = 0.0f;
        OutputHash hash;
        const double factor = runChain (rate, seconds, checksum, hash);
        const double target = 150.0;
        std::printf ("%-16s %10.1fx real time  (target %6.0fx) %s  [checksum %.3f, output %016llx]\n", "voice + effects", factor, target,
                     factor >= target ? "ok" : "BELOW TARGET", (double) checksum, (unsigned long long) hash.value);
    }

    if (only < 0)
    {
        runSoundFontBench();
    }

    return 0;
}
