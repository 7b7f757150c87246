/*
 * Feeds raw MIDI messages to OrnEngine::handleMidi and checks what they do to parameters, system
 * settings, the selected program and the voice's controllers. The helpers build one NRPN edit from
 * four controller messages: 99 and 98 choose the number, 38 and 6 carry the data. Parameter edits
 * wait as pending changes until dispatchPendingChanges, while a setting reaches listeners at once.
 * Table cases run on a new engine each time, so no NRPN number or data byte is left over from the
 * case before.
 */
#include <gtest/gtest.h>

#include "OrnCore.h"
#include "OrnEngine.h"
#include "RecordingListener.h"

namespace
{
    void controller (OrnEngine& engine, int number, int value) { engine.handleMidi (0xB0, number, value); }

    // Controller 6 must come last: it applies the edit, using the low byte that controller 38 left
    // behind. Sent the other way round, the edit would go out with a stale low byte.
    void nrpn (OrnEngine& engine, int msb, int lsb, int dataMsb, int dataLsb)
    {
        controller (engine, 99, msb);
        controller (engine, 98, lsb);
        controller (engine, 38, dataLsb);
        controller (engine, 6, dataMsb);
    }

    /** The NRPN data bytes that carry a signed value. */
    void nrpnValue (OrnEngine& engine, int msb, int lsb, int value)
    {
        // The offset makes signed values positive for transport. For example, -50 becomes 8142,
        // which splits into 63 and 78 because 63 * 128 + 78 = 8142.
        const int word = value + 8192;
        nrpn (engine, msb, lsb, word >> 7, word & 0x7F);
    }
}

// MSB 127 takes a global index, while MSB 0 to 5 names a module and the LSB counts from that
// module's base. Module 3 starts at 113, so 3/0 and 127/113 reach the same parameter.
TEST (EngineMidi, NrpnEditsParametersThroughEitherAddress)
{
    struct Case { int msb, lsb, dataMsb, dataLsb, parameter, expected; };
    const Case cases[] = {
        { 127, 113, 64, 50, 113, 50 },   // global index
        { 3, 0, 64, 50, 113, 50 },       // module 3, local 0
        { 1, 1, 63, 78, 110, -50 },      // negative values travel as value + 8192
        { 127, 0, 127, 127, 0, 127 },    // raised far beyond the placeholder voice's maximum: clamped
        { 5, 2, 0, 0, 123, -18 },        // lowered to EQ:GAIN's minimum
    };

    for (auto& c : cases)
    {
        OrnEngine engine;
        nrpn (engine, c.msb, c.lsb, c.dataMsb, c.dataLsb);
        // The table value is held to the engine's own range, so the test does not depend on the
        // exact limits of the voice it is built with.
        const int expected = juce::jlimit (engine.getParameterMin (c.parameter), engine.getParameterMax (c.parameter), c.expected);
        EXPECT_EQ (engine.getParameter (c.parameter), expected) << c.msb << "/" << c.lsb;
        EXPECT_EQ (engine.getEditBuffer().getValue (c.parameter), expected);
        EXPECT_TRUE (engine.isParameterChangePending (c.parameter));
    }
}

// MSB 126 addresses system settings by index. Tuning and all-pass gain travel in tenths, so 4425
// means 442.5, whereas controller numbers and the breath curve travel as whole units.
TEST (EngineMidi, NrpnSetsSystemSettingsInTheirScale)
{
    struct Case { int setting, value; float expected; };
    const Case cases[] = {
        { OrnEngine::tuning, 4112, 435.0f },    // raised to the minimum, not replaced by the default
        { OrnEngine::tuning, 4425, 442.5f },
        { OrnEngine::tuning, 9000, 445.0f },
        { OrnEngine::allPassGain, -125, -12.5f },
        { OrnEngine::breathController, 11, 11.0f },
        { OrnEngine::breathCurve, -300, -100.0f },
    };

    for (auto& c : cases)
    {
        OrnEngine engine;
        RecordingListener listener;
        ScopedRegistration registration (engine, listener);

        nrpnValue (engine, 126, c.setting, c.value);
        EXPECT_FLOAT_EQ (engine.getSystemSetting (c.setting), c.expected) << c.setting << " <- " << c.value;
        EXPECT_EQ (listener.count ("systemSettingChanged"), 1);
    }

    OrnEngine engine;
    // The bytes are spelled out here to check the wire format without nrpnValue: 96 * 128 + 16 -
    // 8192 = 4112, or 411.2 Hz, which is raised to 435.
    nrpn (engine, 126, 1, 96, 16);
    EXPECT_EQ (engine.getSystemSetting (OrnEngine::tuning), 435.0f);
}

TEST (EngineMidi, DataEntryReusesTheLastLsbAndKeepsTheParameterNumber)
{
    OrnEngine engine;
    nrpn (engine, 127, 113, 64, 50);
    // Only the high byte is sent. The result stays 50 because the earlier low byte is kept; a
    // cleared one would give 0.
    controller (engine, 6, 64);
    EXPECT_EQ (engine.getParameter (113), 50);

    controller (engine, 38, 20);
    controller (engine, 6, 64);
    EXPECT_EQ (engine.getParameter (113), 20);
}

// The numbers lie just outside what exists: modules end at 5, settings at 30 and global parameters
// at 123.
TEST (EngineMidi, IgnoredNrpnsChangeNothingButStillReachTheModules)
{
    struct Case { const char* what; int msb, lsb; };
    const Case cases[] = {
        { "unset parameter number", -1, -1 },
        { "module 6", 6, 0 },
        { "MSB 125", 125, 3 },
        { "setting 31", 126, 31 },
        { "global 124", 127, 124 },
    };

    for (auto& c : cases)
    {
        OrnEngine engine;
        // Breath listens to controller 6 here, so the data entry messages double as breath input.
        // This is done before the listener is registered, to keep its notification out of the
        // recorded calls.
        engine.setSystemSetting (OrnEngine::breathController, 6.0f);
        RecordingListener listener;
        ScopedRegistration registration (engine, listener);
        const ProgramRecord before = engine.getEditBuffer();

        if (c.msb >= 0)
        {
            controller (engine, 99, c.msb);
            controller (engine, 98, c.lsb);
        }
        controller (engine, 38, 5);
        controller (engine, 6, 65);

        EXPECT_TRUE (engine.getEditBuffer().parametersEqual (before)) << c.what;
        EXPECT_TRUE (listener.calls.empty()) << c.what;
        // The flush is reported even with nothing pending, and no parameter notification comes
        // with it.
        engine.dispatchPendingChanges();
        EXPECT_EQ (listener.calls, std::vector<std::string> { "pendingChangesFlushed" }) << c.what;
        // Controller 38 is the low half of breath controller 6, so the voice reads 14 bits.
        EXPECT_NEAR (engine.getVoice().getBreathLevel(), (65.0f * 128.0f + 5.0f) / 16383.0f, 1.0e-6f) << c.what;
    }
}

TEST (EngineMidi, ProgramChangeObeysTheReceiveSetting)
{
    struct Case { float receive; int program; int expected; };
    const Case cases[] = { { 1.0f, 12, 12 }, { 0.0f, 12, 0 }, { 1.0f, 127, 127 } };

    for (auto& c : cases)
    {
        OrnEngine engine;
        engine.setSystemSetting (OrnEngine::receiveProgramChange, c.receive);
        engine.handleMidi (0xC3, c.program, 0);
        EXPECT_EQ (engine.getCurrentProgramIndex(), c.expected);
    }

    // A malformed program byte must not index past the bank.
    OrnEngine engine;
    // Program numbers have seven bits, so 200 is ignored and the selection stays at 0.
    engine.handleMidi (0xC0, 200, 0);
    EXPECT_EQ (engine.getCurrentProgramIndex(), 0);
}

// Controller 0 is a real assignment, not a way to switch breath off.
TEST (EngineMidi, ControllerAssignmentsFromTheSettingsReachTheVoice)
{
    enum Level { breath, glide };
    struct Case { int setting, number; Level level; };
    const Case cases[] = {
        { OrnEngine::breathController, 11, breath },
        { OrnEngine::breathController, 0, breath },
        { OrnEngine::breathController, 96, breath },     // 96 selects channel pressure
        { OrnEngine::glideController, 16, glide },
        { OrnEngine::glideController, 96, glide },
    };

    for (auto& c : cases)
    {
        OrnEngine engine;
        nrpnValue (engine, 126, c.setting, c.number);

        auto& voice = engine.getVoice();
        const int assigned = c.level == breath ? voice.getBreathController() : voice.getGlideController();
        EXPECT_EQ (assigned, c.number) << c.setting;

        const auto level = [&] { return c.level == breath ? voice.getBreathLevel() : voice.getGlideLevel(); };

        // The default controllers no longer drive it.
        engine.handleMidi (0xB0, c.level == breath ? 2 : 5, 127);
        EXPECT_EQ (level(), 0.0f) << c.number;

        // The assigned one does, on any channel.
        if (c.number == 96)
            engine.handleMidi (0xD5, 100, 0);
        else
            engine.handleMidi (0xB7, c.number, 100);

        // No low half was sent, so the level is scaled by 127 rather than by the 14-bit 16383.
        EXPECT_NEAR (level(), 100.0f / 127.0f, 1.0e-6f) << c.number;
    }

    OrnEngine engine;
    nrpnValue (engine, 126, OrnEngine::vibratoController, 74);
    EXPECT_EQ (engine.getVoice().getVibratoController(), 74);
}
