/*
 * Plays the phrase through FluidSynth and returns how many seconds of sound it makes per second of
 * the thread's processor time. The synthesizer is set up and given its bank outside the timing;
 * bench::play then drives it through two lambdas, one rendering samples and one translating
 * events. A missing bank, a failed load or a build without the library prints a line and gives 0
 * instead of a factor.
 */
#include "FluidSynthBench.h"

#include <cstdio>

#if ORK_BENCH_HAS_FLUIDSYNTH
 #include <fluidsynth.h>
 #include <sys/stat.h>

namespace
{
    constexpr const char* bankFile = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    constexpr int fluteProgram = 73;

    bool exists (const char* path)
    {
        struct stat info {};
        return stat (path, &info) == 0;
    }

    void quiet (int, const char*, void*) {}
}

double runFluidSynthBench (const std::vector<bench::Event>& phrase, double rate, double seconds,
                           float& checksum, bench::OutputHash& hash)
{
    if (! exists (bankFile))
    {
        std::printf ("fluidsynth: %s is not installed, skipped\n", bankFile);
        return 0.0;
    }

    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function (level, quiet, nullptr);

    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum (settings, "synth.sample-rate", rate);
    fluid_settings_setint (settings, "synth.reverb.active", 1);
    fluid_settings_setint (settings, "synth.chorus.active", 1);
    // The timing reads the calling thread's clock alone, so work done on other threads would not
    // be counted.
    fluid_settings_setint (settings, "synth.cpu-cores", 1);
    fluid_settings_setint (settings, "synth.threadsafe-api", 0);

    fluid_synth_t* synth = new_fluid_synth (settings);
    double factor = 0.0;

    if (fluid_synth_sfload (synth, bankFile, 1) == FLUID_FAILED)
    {
        std::printf ("fluidsynth: %s could not be loaded, skipped\n", bankFile);
    }
    else
    {
        fluid_synth_program_change (synth, 0, fluteProgram);

        auto render = [&] (float* l, float* r, int n) { fluid_synth_write_float (synth, n, l, 0, 1, r, 0, 1); };

        // A General MIDI player has no breath input: a wind player sends breath as expression.
        auto midi = [&] (const bench::Event& e)
        {
            switch (e.status & 0xf0)
            {
                case 0x90: fluid_synth_noteon (synth, 0, e.data1, e.data2); break;
                case 0x80: fluid_synth_noteoff (synth, 0, e.data1); break;
                case 0xb0: fluid_synth_cc (synth, 0, e.data1 == 2 ? 11 : e.data1, e.data2); break;
                // Joins the two 7-bit halves of the bend: 0 and 64 give 64 << 7 = 8192, the
                // wheel's centre.
                case 0xe0: fluid_synth_pitch_bend (synth, 0, e.data1 | (e.data2 << 7)); break;
                default: break;
            }
        };

        // For example, 60 s of phrase rendered in 0.5 s of processor time gives 120.
        factor = seconds / bench::play (phrase, (int) (rate * seconds), render, midi, checksum, hash);
    }

    // The synth goes before the settings it was created from.
    delete_fluid_synth (synth);
    delete_fluid_settings (settings);
    return factor;
}

#else

double runFluidSynthBench (const std::vector<bench::Event>&, double, double, float&, bench::OutputHash&)
{
    std::printf ("fluidsynth: built without libfluidsynth (install libfluidsynth-dev), skipped\n");
    return 0.0;
}

#endif
