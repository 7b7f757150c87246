/*
 * Holds the named parameter places against the engine's own tables, so that the enumeration and
 * the engine cannot drift apart unnoticed. The engine's names, module map and ranges act as the
 * reference, read through a fresh engine in each test. Names are compared after trimming, first
 * for the listed places, then for the numbered reserved ones. The last test derives from a source
 * 1 name what its source 2 partner must be called, and checks secondSourceTwin against that.
 */
#include <gtest/gtest.h>

#include "OrnEngine.h"
#include "ParameterId.h"

#include <string>

namespace
{
    namespace param = ork::param;

    // Cuts trailing blanks so that padded names compare equal to plain ones: "START   " becomes
    // "START". Blanks inside a name stay, and text of blanks alone gives an empty string.
    std::string trimmed (const char* text)
    {
        std::string s (text);
        const auto end = s.find_last_not_of (' ');
        return end == std::string::npos ? std::string() : s.substr (0, end + 1);
    }

    struct NamedPlace
    {
        param::Id id;
        // Written without padding, since the engine's name is trimmed before the comparison.
        const char* engineName;
    };

    // Every named place beside the name the engine's own table gives it, so that a name moved by
    // one place (or an entry left out of the enumeration) reads as the wrong parameter here.
    const NamedPlace namedPlaces[] =
    {
        { param::osc1Freq, "OSC-1 FREQ" }, { param::osc1Fine, "OSC-1 FINE" }, { param::osc1Wave, "OSC-1 WAVE" },
        { param::osc1Width, "PULSE WIDTH" }, { param::osc1EgDepth, "OSC-EG DEPTH" }, { param::oscSync, "SYNCHRONIZE" },
        { param::waveEnvFm, "WAVE ENV FM" }, { param::extBalance, "EXT BALANCE" }, { param::extSource, "EXT SRC" },
        { param::extGain, "EXT GAIN" },
        { param::vcf1Freq, "S1 VCF FREQ" }, { param::vcf1Reso, "S1 VCF RESO" }, { param::vcf1OscFm, "S1 VCF OSC FM" },
        { param::vcf1KeyTrack, "S1 VCF KEY TRK" }, { param::vcf1Hpf, "S1 VCF HPF" },
        { param::vcf1Attack, "S1 VCF EG ATTACK" }, { param::vcf1Decay, "S1 VCF EG DECAY" },
        { param::vcf1Sustain, "S1 VCF EG SUSTN" }, { param::vcf1Release, "S1 VCF EG RELEAS" },
        { param::vcf1Depth, "S1 VCF EG DEPTH" },
        { param::vca1Attack, "S1 VCA EG ATTACK" }, { param::vca1Decay, "S1 VCA EG DECAY" },
        { param::vca1Sustain, "S1 VCA EG SUSTN" }, { param::vca1Release, "S1 VCA EG RELEAS" },
        { param::vca1Depth, "S1 VCA EG DEPTH" }, { param::out1Level, "S1 OUT LEVEL" },
        { param::breath1Pitch, "S1 BREATH VCO" }, { param::breath1Width, "S1 BREATH PWM" },
        { param::breath1Vcf, "S1 BREATH VCF" }, { param::breath1Reso, "S1 BREATH RESO" },
        { param::breath1Vca, "S1 BREATH VCA" },
        { param::osc2Freq, "OSC-2 FREQ" }, { param::osc2Fine, "OSC-2 FINE" }, { param::osc2Wave, "OSC-2 WAVE" },
        { param::osc2Width, "PULSE WIDTH" }, { param::osc2EgDepth, "OSC-EG DEPTH" },
        { param::vcf2Freq, "S2 VCF FREQ" }, { param::vcf2Reso, "S2 VCF RESO" }, { param::vcf2OscFm, "S2 VCF OSC FM" },
        { param::vcf2KeyTrack, "S2 VCF KEY TRK" }, { param::vcf2Hpf, "S2 VCF HPF" },
        { param::vcf2Attack, "S2 VCF EG ATTACK" }, { param::vcf2Decay, "S2 VCF EG DECAY" },
        { param::vcf2Sustain, "S2 VCF EG SUSTN" }, { param::vcf2Release, "S2 VCF EG RELEAS" },
        { param::vcf2Depth, "S2 VCF EG DEPTH" },
        { param::vca2Attack, "S2 VCA EG ATTACK" }, { param::vca2Decay, "S2 VCA EG DECAY" },
        { param::vca2Sustain, "S2 VCA EG SUSTN" }, { param::vca2Release, "S2 VCA EG RELEAS" },
        { param::vca2Depth, "S2 VCA EG DEPTH" }, { param::out2Level, "S2 OUT LEVEL" },
        { param::breath2Pitch, "S2 BREATH VCO" }, { param::breath2Width, "S2 BREATH PWM" },
        { param::breath2Vcf, "S2 BREATH VCF" }, { param::breath2Reso, "S2 BREATH RESO" },
        { param::breath2Vca, "S2 BREATH VCA" },
        { param::vibPitch, "VIB VCO" }, { param::vibWidth, "VIB PWM" }, { param::vibVcf, "VIB VCF" },
        { param::vibVca, "VIB VCA" }, { param::bendDown, "BEND DOWN WIDTH" }, { param::egTrigger, "EG TRIGGER" },
        { param::filterType, "FILTER" }, { param::chordPlay, "CHORD PLAY" },
        { param::chordC, "CHORD C" }, { param::chordCSharp, "CHORD C#" }, { param::chordD, "CHORD D" },
        { param::chordDSharp, "CHORD D#" }, { param::chordE, "CHORD E" }, { param::chordF, "CHORD F" },
        { param::chordFSharp, "CHORD F#" }, { param::chordG, "CHORD G" }, { param::chordGSharp, "CHORD G#" },
        { param::chordA, "CHORD A" }, { param::chordASharp, "CHORD A#" }, { param::chordB, "CHORD B" },
        { param::bendUp, "BEND UP WIDTH" }, { param::glideMode, "GLIDE MODE" }, { param::glideTime, "GLIDE TIME" },
        { param::glideMin, "GLIDE MIN" }, { param::transpose, "TRANSPOSE" }, { param::breathSmooth, "BR SMOOTH" },
        { param::breathSmoothMode, "BR SMOOTH MODE" }, { param::sampleStart, "START" },
        { param::legatoStart, "LEGATO START" }, { param::legatoCrossfade, "LEGATO XFADE" },
        { param::soundFontTranspose, "SF TRANSPOSE" }, { param::firstReserved, "Reserved 11" },
        { param::exciterFreq, "EX:FREQ" }, { param::exciterMix, "EX:MIX" },
        { param::doublingTime, "DB:TIME" }, { param::doublingMix, "DB:MIX" },
        { param::delayTime, "DL:TIME" }, { param::delayDamp, "DL:DAMP" }, { param::delayFeedback, "DL:FEEDBACK" },
        { param::delayMix, "DL:MIX" },
        { param::reverbTime, "RV:TIME" }, { param::reverbDamp, "RV:DAMP" }, { param::reverbWidth, "RV:WIDTH" },
        { param::reverbMix, "RV:MIX" },
        { param::eqLow, "EQ:LOW" }, { param::eqHigh, "EQ:HIGH" }, { param::eqGain, "EQ:GAIN" },
    };
}

TEST (ParameterId, EachNameIsThePlaceTheEngineGivesThatParameter)
{
    OrnEngine engine;
    // The counts are asserted first because the loops below use the enumeration's values as
    // indexes into the engine's tables. With unequal counts, the comparisons that follow would
    // mean little.
    ASSERT_EQ (param::numParameters, OrnEngine::numParameters);
    ASSERT_EQ (param::numParameters, engine.getNumParameterEntries());

    // The place is part of the failure message because a name is not enough to find the entry:
    // "PULSE WIDTH" and "OSC-EG DEPTH" each occur once per source.
    for (const auto& place : namedPlaces)
        EXPECT_EQ (trimmed (engine.getParameterName (place.id)), place.engineName) << "place " << (int) place.id;

    // The free places run from the first reserved one up to the voice's end.
    for (int id = param::firstReserved; id < param::numVoiceParameters; ++id)
        EXPECT_EQ (trimmed (engine.getParameterName (id)), "Reserved " + std::to_string (11 + id - param::firstReserved));
}

TEST (ParameterId, ModulesStartWhereTheEngineMapsThem)
{
    OrnEngine engine;
    // Both loops below index moduleBase up to this count, so a mismatch has to end the test here.
    ASSERT_EQ ((int) param::numModules, OrnEngine::numModules);

    for (int m = 0; m < param::numModules; ++m)
        EXPECT_EQ (engine.getModuleBase (m), param::moduleBase[m]) << "module " << m;

    // Each place belongs to the last module that starts at or before it, at its distance from that start.
    for (int id = 0; id < param::numParameters; ++id)
    {
        // Works out the module independently of the engine: step on while the next module starts
        // at or before the place. This needs the starts in ascending order with the first at 0.
        // The bound is tested first so that the last module does not read past the end of the
        // array.
        int module = 0;
        while (module + 1 < param::numModules && param::moduleBase[module + 1] <= id)
            ++module;

        const auto entry = engine.getParameterMapEntry (id);
        EXPECT_EQ ((int) entry.module, module) << "place " << id;
        // The local number restarts at 0 in each module, so the first place of a module has local
        // 0.
        EXPECT_EQ ((int) entry.local, id - param::moduleBase[module]) << "place " << id;
    }
}

TEST (ParameterId, SecondSourceTwinDoesForSourceTwoWhatTheParameterDoesForSourceOne)
{
    OrnEngine engine;
    for (int id = 0; id < param::numParameters; ++id)
    {
        const int twin = param::secondSourceTwin (id);
        const auto name = trimmed (engine.getParameterName (id));
        // Searching backwards from position 0 finds only a match at the very start, which makes
        // this a prefix test. The two unprefixed names are listed because they belong to an
        // oscillator without saying which one.
        const bool sourceOne = name.rfind ("S1 ", 0) == 0 || name.rfind ("OSC-1 ", 0) == 0
                               || name == "PULSE WIDTH" || name == "OSC-EG DEPTH";

        // The place settles what the name leaves open: the second "PULSE WIDTH" belongs to source
        // 2, lies above osc2Freq and so must have no twin. Shared parameters such as "GLIDE TIME"
        // have none either, and -1 stands for that.
        if (! sourceOne || id >= param::osc2Freq)
        {
            EXPECT_EQ (twin, -1) << name << " at " << id;
            continue;
        }

        // Both bounds are asserted because the twin is used as an index further down. Twins lie
        // above their parameter, as source 2 follows source 1.
        ASSERT_GT (twin, id) << name;
        ASSERT_LT (twin, param::numParameters) << name;
        auto expected = name;
        // Swaps the source digit: "S1 VCF FREQ" becomes "S2 VCF FREQ" at position 1, and "OSC-1
        // FREQ" becomes "OSC-2 FREQ" at position 4. The unprefixed names are the same for both
        // sources and stay as they are.
        if (expected.rfind ("S1 ", 0) == 0)
            expected[1] = '2';
        else if (expected.rfind ("OSC-1 ", 0) == 0)
            expected[4] = '2';

        EXPECT_EQ (trimmed (engine.getParameterName (twin)), expected) << name;
        // Equal limits mean that a value valid for one source is valid for the other.
        EXPECT_EQ (engine.getParameterMin (twin), engine.getParameterMin (id)) << name;
        EXPECT_EQ (engine.getParameterMax (twin), engine.getParameterMax (id)) << name;
    }
}
