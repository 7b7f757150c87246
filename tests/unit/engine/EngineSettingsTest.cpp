/*
 * Checks the path of a system setting through OrnEngine: validation in setSystemSetting, one
 * notification with the stored value, the display text, and the effect on the voice, equaliser,
 * warm-up and bypass ramps. Where a setting drives a module, the test reads the value back from
 * that module and not only from the engine. The last tests cover resetting the controller settings
 * as a group and which value is marked as shown.
 */
#include <gtest/gtest.h>

#include "OrnCore.h"
#include "OrnEngine.h"
#include "OrnExciter.h"
#include "OrnMasterEQ.h"
#include "RecordingListener.h"

TEST (EngineSettings, DefaultsAreAppliedAtConstruction)
{
    OrnEngine engine;
    for (int i = 0; i < OrnEngine::numSystemSettings; ++i)
        EXPECT_EQ (engine.getSystemSetting (i), OrnEngine::getSystemSettingDefault (i)) << i;

    EXPECT_EQ (engine.getVoice().getBreathController(), 2);
    EXPECT_EQ (engine.getVoice().getGlideController(), 5);
    EXPECT_EQ (engine.getVoice().getVibratoController(), 1);
    EXPECT_EQ (OrnEngine::getSystemSettingName (0), "OUTPUT LEVEL");
    EXPECT_EQ (OrnEngine::getSystemSettingName (30), "BREATH CURVE");
}

// Unlike an NRPN edit, which is held at the nearest limit, a direct call with a value out of range
// stores the default: 434.9 gives 440, not 435. The limits themselves are valid, so 435 and -100
// are kept. NaN is refused as well and gives the default.
TEST (EngineSettings, OutOfRangeValuesBecomeTheDefault)
{
    struct Case { int setting; float value; float stored; };
    const Case cases[] = {
        { OrnEngine::tuning, 450.0f, 440.0f },
        { OrnEngine::tuning, 435.0f, 435.0f },
        { OrnEngine::tuning, 434.9f, 440.0f },
        { OrnEngine::breathController, 97.0f, 2.0f },
        { OrnEngine::breathCurve, -100.0f, -100.0f },
        { OrnEngine::bandPassBandwidth, 0.05f, 0.5f },
        { OrnEngine::outputLevel, std::nanf (""), 100.0f },
    };

    for (auto& c : cases)
    {
        OrnEngine engine;
        RecordingListener listener;
        ScopedRegistration registration (engine, listener);

        engine.setSystemSetting (c.setting, c.value);
        EXPECT_EQ (engine.getSystemSetting (c.setting), c.stored) << c.setting << " = " << c.value;
        // Stops this test before calls[0] would be read from an empty list.
        ASSERT_EQ (listener.calls.size(), 1u);
        // Listeners are told the stored value, not the requested one.
        EXPECT_EQ (listener.calls[0], "systemSettingChanged " + std::to_string (c.setting) + " " + juce::String (c.stored).toStdString());
    }
}

// Note names use floor division by 12, so -13 is octave -2 with remainder 11, which is B-2, and 13
// is C#+1. Octave 0 has no sign. Levels lose their fraction and are padded to three characters, so
// 55.7 shows as 55 behind a space. Controller numbers have at least two digits, followed by a name
// where one is known.
TEST (EngineSettings, TextsFollowEachSettingsKind)
{
    struct Case { int setting; float value; const char* text; };
    const Case cases[] = {
        { OrnEngine::transpose, -13.0f, "B-2" },
        { OrnEngine::transpose, 12.0f, "C+1" },
        { OrnEngine::transpose, 0.0f, "C0" },
        { OrnEngine::transpose, 13.0f, "C#+1" },
        { OrnEngine::breathSmoothingType, 2.0f, "ZEL" },
        { OrnEngine::breathSmoothingType, 1.0f, "LIN" },
        { OrnEngine::breathController, 96.0f, "AFT TOUCH" },
        { OrnEngine::breathController, 3.0f, "03" },
        { OrnEngine::breathController, 2.0f, "02:BREATH" },
        { OrnEngine::vibratoController, 74.0f, "74:FC" },
        { OrnEngine::tuning, 440.0f, "440.0Hz" },
        { OrnEngine::tuning, 435.5f, "435.5Hz" },
        { OrnEngine::receiveProgramChange, 0.0f, "OFF" },
        { OrnEngine::receiveProgramChange, 1.0f, "ON" },
        { OrnEngine::knobMode, 1.0f, "LINEAR" },
        { OrnEngine::allPassFrequency, 0.675f, "0.675" },
        { OrnEngine::allPassGain, -12.5f, "-12.5" },
        { OrnEngine::bandPassBandwidth, 0.5f, " 0.50" },
        { OrnEngine::outputLevel, 55.7f, " 55" },
        { OrnEngine::outputLevel, 100.0f, "100" },
        { OrnEngine::breathCurve, -100.0f, "-100" },
    };

    OrnEngine engine;
    for (auto& c : cases)
    {
        engine.setSystemSetting (c.setting, c.value);
        EXPECT_EQ (engine.getSystemSettingText (c.setting), c.text) << c.setting << " = " << c.value;
    }

    // Truncating division would place -1 in octave 0; it belongs to the octave below.
    EXPECT_EQ (noteNameText (-1), "B-1");
    EXPECT_EQ (noteNameText (24), "C+2");
}

TEST (EngineSettings, SettingsReachTheModules)
{
    OrnEngine engine;
    auto& voice = engine.getVoice();

    engine.setSystemSetting (OrnEngine::outputLevel, 50.0f);
    // The level is squared: 50 percent gives 0.5 * 0.5 = 0.25. Only the target is checked here, as
    // no audio has been rendered.
    EXPECT_FLOAT_EQ (engine.getMasterEQ().getOutputGainTarget(), 0.25f);

    engine.setSystemSetting (OrnEngine::tuning, 442.0f);
    EXPECT_EQ (voice.getTuning(), 442.0f);

    struct Oversampling { float value; int factor; };
    // Settings 0, 1 and 2 stand for factors 4, 16 and 64. A fraction is dropped, so 1.5 still
    // means 16.
    for (auto c : { Oversampling { 1.0f, 16 }, Oversampling { 1.5f, 16 }, Oversampling { 2.0f, 64 }, Oversampling { 0.0f, 4 } })
    {
        engine.setSystemSetting (OrnEngine::oversampling, c.value);
        EXPECT_EQ (voice.getRequestedOversampling(), c.factor) << c.value;
    }

    engine.setSystemSetting (OrnEngine::noise, 50.0f);
    EXPECT_FLOAT_EQ (engine.getNoiseGain(), 0.25f);

    engine.setSystemSetting (OrnEngine::analog, 40.0f);
    EXPECT_EQ (engine.getWarmUp().getSetting(), 40.0f);
}

// The setting changes only the target; the amount moves while audio is rendered. At 44100 Hz the
// full ramp takes 4410 samples, so 2205 of them reach one half.
TEST (EngineSettings, BypassRampsTheEffectOverATenthOfASecond)
{
    OrnEngine engine;
    auto* exciter = engine.getModule (1);
    float left[4410] {}, right[4410] {};

    engine.setSystemSetting (OrnEngine::bypassExciter, 1.0f);
    EXPECT_EQ (exciter->getBypassTarget(), 1.0f);
    EXPECT_EQ (exciter->getBypassAmount(), 0.0f);

    engine.render (left, right, 2205);
    EXPECT_NEAR (exciter->getBypassAmount(), 0.5f, 1.0e-3f);
    engine.render (left, right, 2205);
    EXPECT_EQ (exciter->getBypassAmount(), 1.0f);

    for (int i = OrnEngine::bypassDoubling; i <= OrnEngine::bypassReverb; ++i)
    {
        engine.setSystemSetting (i, 1.0f);
        // The module index is worked out from the setting's position, so the bypass settings must
        // stay consecutive and in module order, starting with module 1.
        EXPECT_EQ (engine.getModule (1 + i - OrnEngine::bypassExciter)->getBypassTarget(), 1.0f) << i;
    }
}

// All four settings are reported, including the two that already had their default. The reset also
// covers the receive setting, which goes back to 1.
TEST (EngineSettings, ResetControllerAssignmentsReportsFourSettingsInOrder)
{
    OrnEngine engine;
    engine.setSystemSetting (OrnEngine::breathController, 11.0f);
    engine.setSystemSetting (OrnEngine::receiveProgramChange, 0.0f);

    RecordingListener listener;
    ScopedRegistration registration (engine, listener);
    engine.resetControllerAssignments();

    EXPECT_EQ (listener.calls, (std::vector<std::string> { "systemSettingChanged 2 2", "systemSettingChanged 3 5",
                                                           "systemSettingChanged 4 1", "systemSettingChanged 5 1" }));
    EXPECT_EQ (engine.getVoice().getBreathController(), 2);
    EXPECT_EQ (engine.getSystemSetting (OrnEngine::receiveProgramChange), 1.0f);
}

// Each call reports its own kind first and then the other. Choosing a real index clears the other
// selection, but -1 clears only its own: parameter 12 survives the second call and setting 4
// survives the last.
TEST (EngineSettings, SelectionOfTheShownValueIsExclusive)
{
    OrnEngine engine;
    RecordingListener listener;
    ScopedRegistration registration (engine, listener);

    engine.setSelectedParameter (12);
    engine.setSelectedSystemSetting (-1);
    engine.setSelectedSystemSetting (4);
    engine.setSelectedParameter (-1);

    EXPECT_EQ (listener.calls, (std::vector<std::string> {
        "parameterShown 12", "systemSettingShown -1",
        "systemSettingShown -1", "parameterShown 12",
        "systemSettingShown 4", "parameterShown -1",
        "parameterShown -1", "systemSettingShown 4" }));
    EXPECT_EQ (engine.getSelectedSystemSetting(), 4);
}
