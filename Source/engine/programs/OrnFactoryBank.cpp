#include "OrnEngine.h"
#include "OrnProgramMigration.h"

namespace
{
    constexpr int numVoiceBytes = ork::param::numVoiceParameters;
    constexpr int numEffectBytes = ork::param::numParameters - numVoiceBytes;

    // The first voicing, in the layout programs had before the envelope and depth rework; the
    // other voicings start from it.
    constexpr int8_t firstVoicing[numVoiceBytes] =
    {
        0, 2, 0, 20, 8, 0, 0, 100, 0, 0,
        0, 0, 0, 38, 0, 0, 53, 0, 0, 0,
        0, 0, 100, 10, 100, 100, 0, 0, 72, 0,
        100, 0, -2, 0, 20, 0, 0, 0, 0, 38,
        0, 0, 0, 0, 0, 0, 0, 0, 100, 10,
        100, 100, 0, 0, 72, 0, 100, 10, 0, 0,
        0, 2, 1, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 2, 1, 100,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0
    };

    // EX:FREQ .. EQ:GAIN, the same for every factory program.
    constexpr int8_t factoryEffects[numEffectBytes] = { 90, 0, 40, 0, 70, 0, 30, 0, 70, 30, 100, 15, 0, 0, 0 };

    using namespace ork::param;

    // Ends a voicing's list of changes before its last slot.
    constexpr int8_t endOfEdits = -1;

    enum : int8_t { saw = 0, triangle = 1, pulse = 2, sawAndTriangle = 3 };
    enum : int8_t { noExternal = 0, noise = 1 };

    struct Edit
    {
        int8_t index;
        int8_t value;
    };

    constexpr int maxEdits = 32;

    /** A factory voicing: the first voicing with these parameters changed. Times, sustains and
        depths are in the older layout (the bank migrates them when it is filled). */
    struct Voicing
    {
        const char* name;
        Edit edits[maxEdits];
    };

    constexpr Voicing voicings[OrnEngine::numFactoryPrograms] =
    {
        { "PLOX", { { endOfEdits, 0 } } },

        // Reedy lead: a pulse with the second source an octave up, breath opens a resonant filter.
        { "VRIM", { { osc1Wave, pulse }, { osc1Width, 35 }, { osc2Freq, 12 }, { osc2Fine, 3 }, { out2Level, 55 },
                    { vcf1Reso, 30 }, { vcf2Reso, 30 }, { breath1Vcf, 80 }, { breath2Vcf, 80 }, { endOfEdits, 0 } } },

        // Sync lead: source 1 is slaved to source 2 and breath sweeps its pitch, tearing the spectrum.
        { "SKAV", { { oscSync, 1 }, { osc1Freq, 12 }, { osc1Fine, 0 }, { breath1Pitch, 30 }, { vcf1Freq, 10 },
                    { vcf1Reso, 20 }, { breath1Vcf, 60 }, { out2Level, 40 }, { endOfEdits, 0 } } },

        // Soft tone: triangle and saw, darker filter and a little more vibrato.
        { "T.Q.", { { osc1Wave, triangle }, { osc2Fine, 5 }, { vcf1Freq, 10 }, { vcf2Freq, 10 },
                    { breath1Vcf, 60 }, { breath2Vcf, 60 }, { vibPitch, 15 }, { endOfEdits, 0 } } },

        // The soft tone with the second source a major sixth above.
        { "T.Q-6", { { osc1Wave, triangle }, { osc2Freq, 9 }, { osc2Fine, 0 }, { out2Level, 70 }, { vcf1Freq, 10 },
                     { vcf2Freq, 10 }, { breath1Vcf, 60 }, { breath2Vcf, 60 }, { vibPitch, 15 }, { endOfEdits, 0 } } },

        // Saxophone: saw and pulse, a resonant body, breath-driven brightness and some breath noise.
        { "SAX", { { osc2Wave, pulse }, { osc2Width, 30 }, { osc2Fine, 4 }, { vcf1Freq, 8 }, { vcf2Freq, 8 },
                   { vcf1Reso, 25 }, { vcf2Reso, 25 }, { breath1Vcf, 85 }, { breath2Vcf, 85 }, { vcf1Hpf, 15 },
                   { vcf2Hpf, 15 }, { extSource, noise }, { extBalance, 80 }, { extGain, -6 }, { vibPitch, 12 },
                   { vcf1Decay, 45 }, { vcf1Depth, 20 }, { osc1EgDepth, 4 }, { endOfEdits, 0 } } },

        // Harmonica: two narrow, slightly beating reeds, a nasal band and breath on the width.
        { "HARMONICA", { { osc1Wave, pulse }, { osc1Width, 60 }, { osc2Wave, pulse }, { osc2Width, 45 }, { osc2Fine, 8 },
                         { vcf1Freq, 20 }, { vcf2Freq, 20 }, { vcf1Reso, 35 }, { vcf2Reso, 35 }, { vcf1KeyTrack, 60 },
                         { vcf2KeyTrack, 60 }, { breath1Vcf, 55 }, { breath2Vcf, 55 }, { breath1Width, 30 },
                         { breath2Width, 30 }, { vcf1Hpf, 30 }, { vcf2Hpf, 30 }, { vibVca, 20 }, { endOfEdits, 0 } } },

        // Dirty horn: an octave below, the second source's filter modulating the first's waveform.
        { "DIRTHORN", { { osc2Freq, -12 }, { waveEnvFm, 40 }, { vcf1OscFm, 30 }, { vcf1Reso, 45 }, { breath1Vcf, 90 },
                        { breath2Vcf, 90 }, { breath1Reso, 20 }, { endOfEdits, 0 } } },

        // Cello: an octave down, bowed attack, strong vibrato and a gentle ensemble detune.
        { "VIOLNCELLO", { { transpose, -12 }, { osc2Fine, 6 }, { vcf1Freq, 12 }, { vcf2Freq, 12 }, { vcf1Reso, 15 },
                          { vcf2Reso, 15 }, { vcf1KeyTrack, 50 }, { vcf2KeyTrack, 50 }, { vca1Attack, 40 },
                          { vca2Attack, 40 }, { vibPitch, 25 }, { vibVcf, 5 }, { breath1Vcf, 55 }, { breath2Vcf, 55 },
                          { vcf1Hpf, 10 }, { vcf2Hpf, 10 }, { glideTime, 30 }, { endOfEdits, 0 } } },

        // Cello, the two sources wide apart in tuning for a section sound.
        { "V.CELLO UN", { { transpose, -12 }, { osc1Fine, -10 }, { osc2Fine, 15 }, { vcf1Freq, 12 }, { vcf2Freq, 12 },
                          { vcf1Reso, 15 }, { vcf2Reso, 15 }, { vcf1KeyTrack, 50 }, { vcf2KeyTrack, 50 },
                          { vca1Attack, 40 }, { vca2Attack, 40 }, { vibPitch, 22 }, { breath1Vcf, 55 },
                          { breath2Vcf, 55 }, { vcf1Hpf, 10 }, { vcf2Hpf, 10 }, { glideTime, 30 }, { endOfEdits, 0 } } },

        // Cello with its second source an octave up.
        { "V.CELLO OC", { { transpose, -12 }, { osc2Freq, 12 }, { osc2Fine, 4 }, { out2Level, 60 }, { vcf1Freq, 12 },
                          { vcf2Freq, 12 }, { vcf1Reso, 15 }, { vcf1KeyTrack, 50 }, { vcf2KeyTrack, 50 },
                          { vca1Attack, 40 }, { vca2Attack, 40 }, { vibPitch, 25 }, { breath1Vcf, 55 },
                          { breath2Vcf, 50 }, { vcf1Hpf, 10 }, { glideTime, 30 }, { endOfEdits, 0 } } },

        // Violin: saw and thin pulse, a brighter body that follows the keyboard, bowed attack.
        { "VIOLN 6", { { osc2Wave, pulse }, { osc2Width, 25 }, { osc2Fine, 7 }, { vcf1Freq, 25 }, { vcf2Freq, 25 },
                       { vcf1KeyTrack, 70 }, { vcf2KeyTrack, 70 }, { vcf1Reso, 20 }, { vcf2Reso, 20 }, { vcf1Hpf, 35 },
                       { vcf2Hpf, 35 }, { vca1Attack, 35 }, { vca2Attack, 35 }, { vibPitch, 30 }, { breath1Vcf, 50 },
                       { breath2Vcf, 50 }, { endOfEdits, 0 } } },

        // Two detuned saws with a filter blip at the start of each note.
        { "SYNTH 1", { { osc1Fine, -10 }, { osc2Fine, 10 }, { vcf1Reso, 40 }, { vcf2Reso, 40 }, { vcf1Decay, 60 },
                       { vcf1Depth, 40 }, { vcf2Decay, 60 }, { vcf2Depth, 40 }, { breath1Vcf, 60 }, { breath2Vcf, 60 },
                       { endOfEdits, 0 } } },

        // Square lead with a sub-octave.
        { "SYNTH 2", { { osc1Wave, pulse }, { osc1Width, 0 }, { osc2Wave, pulse }, { osc2Width, 0 }, { osc2Freq, -12 },
                       { osc2Fine, 0 }, { vcf1Reso, 20 }, { vcf2Reso, 20 }, { vcf1Freq, 15 }, { vcf2Freq, 15 },
                       { endOfEdits, 0 } } },

        // Resonant sweep: breath drives both the cutoff and the resonance.
        { "SYNTH 3", { { osc1Wave, sawAndTriangle }, { vcf1Freq, 5 }, { vcf2Freq, 5 }, { vcf1Reso, 70 }, { vcf2Reso, 70 },
                       { breath1Reso, 30 }, { breath2Reso, 30 }, { breath1Vcf, 100 }, { breath2Vcf, 100 },
                       { endOfEdits, 0 } } },

        // Fat fifth with a fixed glide.
        { "SYNTH 4", { { osc2Freq, 7 }, { osc2Fine, -4 }, { vcf1Freq, 15 }, { vcf2Freq, 15 }, { vcf1Reso, 25 },
                       { glideMode, 2 }, { glideTime, 40 }, { endOfEdits, 0 } } },

        // Clarinet: hollow square waves, a darker filter and a trace of breath.
        { "CLARINET", { { osc1Wave, pulse }, { osc1Width, 0 }, { osc2Wave, pulse }, { osc2Width, 5 }, { osc2Fine, 3 },
                        { out2Level, 70 }, { vcf1Freq, 10 }, { vcf2Freq, 10 }, { vcf1KeyTrack, 60 }, { vcf2KeyTrack, 60 },
                        { vcf1Reso, 10 }, { breath1Vcf, 65 }, { breath2Vcf, 65 }, { vcf1Hpf, 5 }, { vibPitch, 5 },
                        { extSource, noise }, { extBalance, 90 }, { extGain, -6 }, { endOfEdits, 0 } } },

        // Woody clarinet: square and triangle, softer and breathier.
        { "W.CLARINET", { { osc1Wave, pulse }, { osc1Width, 0 }, { osc2Wave, triangle }, { osc2Fine, 2 }, { vcf1Freq, 5 },
                          { vcf2Freq, 5 }, { vcf1KeyTrack, 55 }, { vcf2KeyTrack, 55 }, { breath1Vcf, 50 },
                          { breath2Vcf, 50 }, { vibPitch, 5 }, { extSource, noise }, { extBalance, 80 },
                          { extGain, -3 }, { endOfEdits, 0 } } },

        // Flute: triangles with a quiet octave, breath noise, a gentle filter and vibrato.
        { "FLUTE", { { osc1Wave, triangle }, { osc2Wave, triangle }, { osc2Freq, 12 }, { osc2Fine, 0 }, { out2Level, 40 },
                     { vcf1Freq, 30 }, { vcf2Freq, 30 }, { vcf1KeyTrack, 80 }, { vcf2KeyTrack, 80 }, { breath1Vcf, 30 },
                     { breath2Vcf, 30 }, { extSource, noise }, { extBalance, 70 }, { extGain, -3 }, { vibPitch, 15 },
                     { vibVca, 10 }, { vcf1Hpf, 25 }, { vcf2Hpf, 25 }, { endOfEdits, 0 } } },

        // Wooden flute: breathier, a little darker and detuned.
        { "W.FLUTE 1", { { osc1Wave, triangle }, { osc2Wave, triangle }, { osc2Fine, 4 }, { vcf1Freq, 15 }, { vcf2Freq, 15 },
                         { vcf1KeyTrack, 70 }, { vcf2KeyTrack, 70 }, { breath1Vcf, 40 }, { breath2Vcf, 40 },
                         { extSource, noise }, { extBalance, 60 }, { extGain, -3 }, { vibPitch, 12 }, { vcf1Hpf, 15 },
                         { vcf2Hpf, 15 }, { endOfEdits, 0 } } },

        // Trumpet: bright saws that open fully with breath, a brassy filter blip and a pitch scoop.
        { "TRUMPET", { { osc2Fine, 3 }, { vcf1Freq, 4 }, { vcf2Freq, 4 }, { vcf1Reso, 20 }, { vcf2Reso, 20 },
                       { breath1Vcf, 100 }, { breath2Vcf, 100 }, { breath1Reso, 10 }, { vcf1Decay, 40 }, { vcf1Depth, 30 },
                       { vcf2Decay, 40 }, { vcf2Depth, 30 }, { osc1EgDepth, 6 }, { vcf1Hpf, 20 }, { vcf2Hpf, 20 },
                       { vibPitch, 8 }, { vcf1KeyTrack, 45 }, { vcf2KeyTrack, 45 }, { endOfEdits, 0 } } },

        // Brass section: a sub-octave, a slower swell of the filter and level.
        { "BSC BRASS", { { osc2Freq, -12 }, { osc2Fine, 0 }, { out2Level, 70 }, { breath1Vcf, 90 }, { breath2Vcf, 90 },
                         { vcf1Attack, 20 }, { vcf1Decay, 50 }, { vcf1Depth, 40 }, { vcf2Attack, 20 }, { vcf2Decay, 50 },
                         { vcf2Depth, 40 }, { vca1Attack, 20 }, { vca2Attack, 20 }, { endOfEdits, 0 } } },

        // Bassoon: an octave down, pulse over a sub saw, a nasal resonance and a little breath.
        { "BASSOON", { { transpose, -12 }, { osc1Wave, pulse }, { osc1Width, 40 }, { osc2Freq, -12 }, { osc2Fine, 0 },
                       { out2Level, 60 }, { vcf1Freq, 8 }, { vcf2Freq, 8 }, { vcf1Reso, 30 }, { vcf2Reso, 30 },
                       { vcf1KeyTrack, 30 }, { vcf2KeyTrack, 30 }, { vcf1Hpf, 20 }, { breath1Vcf, 55 }, { breath2Vcf, 55 },
                       { extSource, noise }, { extBalance, 90 }, { extGain, -9 }, { endOfEdits, 0 } } },

        // Ocarina: nearly pure triangles an octave up, airy, with a slow tremolo.
        { "OCHARINA", { { transpose, 12 }, { osc1Wave, triangle }, { osc2Wave, triangle }, { osc2Fine, 2 },
                        { out2Level, 30 }, { vcf1Freq, 20 }, { vcf2Freq, 20 }, { breath1Vcf, 25 }, { breath2Vcf, 25 },
                        { extSource, noise }, { extBalance, 85 }, { extGain, -6 }, { vibPitch, 10 }, { vibVca, 15 },
                        { endOfEdits, 0 } } },

        // Wah: breath and vibrato sweep a strongly resonant filter.
        { "WOW", { { osc2Wave, pulse }, { osc2Width, 30 }, { vcf1Reso, 75 }, { vcf2Reso, 75 }, { breath1Vcf, 100 },
                   { breath2Vcf, 100 }, { vibVcf, 30 }, { endOfEdits, 0 } } },

        // Natural: saw and triangle, smoothed breath, hardly any vibrato.
        { "NATURAL", { { osc2Wave, triangle }, { vcf1Freq, 12 }, { vcf2Freq, 12 }, { vcf1Reso, 5 }, { breath1Vcf, 70 },
                       { breath2Vcf, 70 }, { breathSmooth, 20 }, { breathSmoothMode, 1 }, { vibPitch, 5 },
                       { endOfEdits, 0 } } },

        // Plucked: short filter and level envelopes retriggered on every note.
        { "PACA-PACA", { { osc1Wave, pulse }, { osc1Width, 50 }, { vca1Decay, 40 }, { vca1Sustain, 40 }, { vca2Decay, 40 },
                         { vca2Sustain, 40 }, { vcf1Decay, 35 }, { vcf1Depth, 60 }, { vcf2Decay, 35 }, { vcf2Depth, 60 },
                         { breath1Vcf, 30 }, { breath2Vcf, 30 }, { egTrigger, 1 }, { vcf1Reso, 30 }, { endOfEdits, 0 } } },

        // Buzzy: the upper octave synced, its waveform shaken by the second filter.
        { "VUMA-MAIN", { { osc1Freq, 12 }, { oscSync, 1 }, { waveEnvFm, 60 }, { vcf1Reso, 35 }, { vcf2Reso, 35 },
                         { breath1Pitch, 15 }, { out2Level, 50 }, { endOfEdits, 0 } } },

        // Growl: filter FM from the oscillator, resonance that falls as breath rises.
        { "KWOMAIN", { { osc1Wave, sawAndTriangle }, { osc2Wave, pulse }, { osc2Freq, -12 }, { osc2Fine, 0 },
                       { vcf1OscFm, 40 }, { vcf2OscFm, 40 }, { vcf1Reso, 50 }, { vcf2Reso, 50 }, { breath1Reso, -20 },
                       { breath2Reso, -20 }, { endOfEdits, 0 } } },

        // The soft tone with long releases, so notes ring on after the breath stops.
        { "T.Q-R.T.N", { { osc1Wave, triangle }, { osc2Fine, 5 }, { vcf1Freq, 10 }, { vcf2Freq, 10 }, { breath1Vcf, 60 },
                         { breath2Vcf, 60 }, { vibPitch, 15 }, { vca1Release, 60 }, { vca2Release, 60 },
                         { vcf1Release, 60 }, { vcf2Release, 60 }, { endOfEdits, 0 } } },

        // Pan flute: triangles with a quiet octave, a lot of breath noise and a thin low end.
        { "PAN FLUTE", { { osc1Wave, triangle }, { osc2Wave, triangle }, { osc2Freq, 12 }, { osc2Fine, 0 },
                         { out2Level, 30 }, { extSource, noise }, { extBalance, 50 }, { extGain, -3 }, { vcf1Freq, 25 },
                         { vcf2Freq, 25 }, { breath1Vcf, 35 }, { breath2Vcf, 35 }, { vcf1Hpf, 40 }, { vcf2Hpf, 40 },
                         { vca1Attack, 10 }, { vca2Attack, 10 }, { vibPitch, 0 }, { vibVca, 10 }, { endOfEdits, 0 } } },
    };

    struct FactoryTable
    {
        ProgramRecord records[OrnEngine::numFactoryPrograms];
    };

    constexpr FactoryTable makeFactoryTable()
    {
        FactoryTable table {};

        for (int n = 0; n < OrnEngine::numFactoryPrograms; ++n)
        {
            auto& bytes = table.records[n].bytes;

            for (int i = 0; i < numVoiceBytes; ++i)
                bytes[i] = (uint8_t) firstVoicing[i];

            for (const auto& edit : voicings[n].edits)
            {
                if (edit.index == endOfEdits)
                    break;

                bytes[edit.index] = (uint8_t) edit.value;
            }

            for (int i = 0; i < numEffectBytes; ++i)
                bytes[numVoiceBytes + i] = (uint8_t) factoryEffects[i];

            const char* name = voicings[n].name;
            int k = 0;
            for (; name[k] != 0 && k < ProgramRecord::maxNameLength; ++k)
                bytes[ProgramRecord::nameOffset + k] = (uint8_t) name[k];
            for (; k < ProgramRecord::nameSize; ++k)
                bytes[ProgramRecord::nameOffset + k] = 0;
        }

        return table;
    }

    constexpr FactoryTable factoryTable = makeFactoryTable();
}

const ProgramRecord* OrnEngine::getFactoryProgram (int i) noexcept
{
    if (i < 0 || i >= numFactoryPrograms)
        return nullptr;

    return &factoryTable.records[i];
}

bool OrnEngine::getMigratedFactoryProgram (int i, ProgramRecord& result) noexcept
{
    const auto* stored = getFactoryProgram (i);

    if (stored == nullptr)
        return false;

    result = *stored;
    migrateProgramData (result.bytes, ProgramRecord::size, ProgramRecord::size, 0);
    return true;
}

void OrnEngine::initFactoryBank()
{
    for (int n = 0; n < numPrograms; ++n)
        bank[n] = factoryTable.records[n < numFactoryPrograms ? n : 0];

    // The table keeps the voicings as they were made, in the older layout.
    migrateProgramData (bank[0].bytes, bankSize, ProgramRecord::size, 0);
}
