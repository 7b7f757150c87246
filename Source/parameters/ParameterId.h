#pragma once

/** The places of the 124 parameter bytes of a program record, by name: the index a record, the
    engine, NRPN, the host and every screen's binding use for each parameter. The engine's own
    tables (names, ranges, defaults, modules) stay the authority on what a place holds. */
namespace ork::param
{
/** The six sound modules in the order their parameters follow one another. */
enum Module : int { voice = 0, exciter, doubling, delay, reverb, equaliser, numModules };

enum Id : int
{
    // Source 1 oscillator and the inputs mixed into it
    osc1Freq = 0, osc1Fine, osc1Wave, osc1Width, osc1EgDepth,
    oscSync, waveEnvFm, extBalance, extSource, extGain,
    // Source 1 filter, amplifier, level and breath
    vcf1Freq, vcf1Reso, vcf1OscFm, vcf1KeyTrack, vcf1Hpf,
    vcf1Attack, vcf1Decay, vcf1Sustain, vcf1Release, vcf1Depth,
    vca1Attack, vca1Decay, vca1Sustain, vca1Release, vca1Depth,
    out1Level, breath1Pitch, breath1Width, breath1Vcf, breath1Reso, breath1Vca,
    // Source 2, in the same order
    osc2Freq, osc2Fine, osc2Wave, osc2Width, osc2EgDepth,
    vcf2Freq, vcf2Reso, vcf2OscFm, vcf2KeyTrack, vcf2Hpf,
    vcf2Attack, vcf2Decay, vcf2Sustain, vcf2Release, vcf2Depth,
    vca2Attack, vca2Decay, vca2Sustain, vca2Release, vca2Depth,
    out2Level, breath2Pitch, breath2Width, breath2Vcf, breath2Reso, breath2Vca,
    // Vibrato, bend, trigger, filter type and the chord of each key
    vibPitch, vibWidth, vibVcf, vibVca, bendDown, egTrigger, filterType,
    chordPlay, chordC, chordCSharp, chordD, chordDSharp, chordE, chordF,
    chordFSharp, chordG, chordGSharp, chordA, chordASharp, chordB,
    bendUp, glideMode, glideTime, glideMin, transpose, breathSmooth, breathSmoothMode,
    // The SoundFont source's start points and transposition
    sampleStart, legatoStart, legatoCrossfade, soundFontTranspose,
    // Kept free in every record for later voice parameters
    firstReserved,
    numVoiceParameters = 109,
    // The effects, each module's parameters in its own order
    exciterFreq = numVoiceParameters, exciterMix,
    doublingTime, doublingMix,
    delayTime, delayDamp, delayFeedback, delayMix,
    reverbTime, reverbDamp, reverbWidth, reverbMix,
    eqLow, eqHigh, eqGain,
    numParameters
};

/** The values of extSource. */
enum ExternalSource : int { externalInput = 0, externalNoise, externalSoundFont };

/** The first parameter of each module, in Module order. */
constexpr int moduleBase[numModules] = { osc1Freq, exciterFreq, doublingTime, delayTime, reverbTime, eqLow };

/** The parameter of source 2 that does for it what `id` does for source 1, or -1 for a parameter
    that is not one of source 1's (the oscillator's mixed inputs and sync exist once). */
constexpr int secondSourceTwin (int id) noexcept
{
    if (id >= osc1Freq && id <= osc1EgDepth)
        return id + (osc2Freq - osc1Freq);

    if (id >= vcf1Freq && id <= breath1Vca)
        return id + (vcf2Freq - vcf1Freq);

    return -1;
}
} // namespace ork::param
