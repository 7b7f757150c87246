/*
 * Checks the byte layout of a saved plug-in state and what a restore takes from complete, cut,
 * damaged and differently versioned states. The tests save with stateOf, change bytes at fixed
 * offsets, hand the result to an ORNAudioProcessor and then compare getters, chunks or a second
 * save. Offsets up to 223 count from the front. Behind them stands a SoundFont block of variable
 * length, so later blocks are reached by adding its size or by counting back from the end.
 */
#include "StateTestSupport.h"

#include "GoldenPluginState.h"
#include "OrnProgramMigration.h"

#include <cstring>

using namespace statetest;

namespace
{
// Byte 217 follows the 145-byte program chunk and the 72-byte settings chunk. The editor takes the
// five bytes 218 to 222, which ends the fixed part at 223. fullSize leaves the SoundFont block
// out: 223 + 5 for the contrast + 80 for the panel + 5 for the edit view = 313.
constexpr size_t programNumberAt = 217, editorAt = 218, fixedSize = 223, fullSize = 313;

// Compares n bytes without stopping at a null, so a tag with null bytes in it is checked whole. A
// vector too short for offset + n gives false before memcmp could read past its end.
bool startsWith (const Bytes& b, size_t offset, const char* text, size_t n)
{
    return b.size() >= offset + n && std::memcmp (b.data() + offset, text, n) == 0;
}

// Cuts at 223, so the editor bytes stay and everything from the SoundFont block on goes. The state
// comes by value, which leaves the caller's copy whole.
Bytes withoutTrailingBlocks (Bytes state)
{
    state.resize (fixedSize);
    return state;
}
} // namespace

TEST_F (StateTest, FreshInstanceWritesTheFixedPartAndTheTrailingBlocks)
{
    ORNAudioProcessor p;
    const auto s = stateOf (p);

    // The SoundFont assignments stand right after the fixed part; the other blocks follow.
    ASSERT_TRUE (startsWith (s, 223, "ORSF", 4));
    // The length stands low byte first in bytes 227 to 230 and counts only the JSON, so 8 is added
    // for the tag and the length field. With the bytes 2C 01 00 00 the JSON has 300 bytes and orsf
    // is 308, which puts the contrast block at 223 + 308 = 531.
    const size_t orsf = 8 + ((size_t) s[227] | (size_t) s[228] << 8 | (size_t) s[229] << 16 | (size_t) s[230] << 24);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) s.data() + 231, (int) orsf - 8), p.getSoundFontLibrary()->assignmentsWithEditToJson());
    // This has to stop the test on failure, because the checks below index up to byte 312 + orsf.
    ASSERT_EQ (s.size(), fullSize + orsf);

    // Four bytes of tag and four of version, then the length with its high byte first: 00 87 is
    // 135, the size of a program record. The record therefore fills bytes 10 to 144.
    const uint8_t programHeader[] = { 'O', 'R', 'K', 'P', 0x01, 0x00, 0x1B, 0x00, 0x00, 0x87 };
    EXPECT_EQ (Bytes (s.begin(), s.begin() + 10), Bytes (std::begin (programHeader), std::end (programHeader)));
    EXPECT_EQ (Bytes (s.begin() + 10, s.begin() + 145), editBufferOf (p));
    EXPECT_EQ (Bytes (s.begin() + 145, s.begin() + 217), settingsChunkOf (p));

    // The same shape as the program header: 00 3E is 62, and 10 header bytes with 62 data bytes
    // fill 145 to 216.
    const uint8_t settingsHeader[] = { 'O', 'R', 'K', 'G', 0x01, 0x00, 0x23, 0x00, 0x00, 0x3E };
    EXPECT_EQ (Bytes (s.begin() + 145, s.begin() + 155), Bytes (std::begin (settingsHeader), std::end (settingsHeader)));

    EXPECT_EQ (s[programNumberAt], 0);
    // No editor was ever open and nothing was restored.
    EXPECT_EQ (Bytes (s.begin() + 218, s.begin() + 223), Bytes (5, 0xFF));

    EXPECT_TRUE (startsWith (s, 223 + orsf, "ORLC", 4));
    EXPECT_EQ (s[227 + orsf], 50);
    // With its three nulls the tag takes eight bytes, so the 72 panel bytes run from 236 + orsf up
    // to the edit-view tag at 308 + orsf.
    EXPECT_TRUE (startsWith (s, 228 + orsf, "ZELPH\0\0\0", 8));
    const auto panel = ZelPanelState::getDefaultSettingsBlock();
    EXPECT_EQ (Bytes (s.begin() + (long) (236 + orsf), s.begin() + (long) (308 + orsf)), Bytes (panel.begin(), panel.end()));
    EXPECT_TRUE (startsWith (s, 308 + orsf, "ORUI", 4));
    EXPECT_EQ (s[312 + orsf], 1);
}

// Compares with a stored byte sequence, so a change of the layout fails here even when saving and
// restoring still agree with each other.
TEST_F (StateTest, AUsedInstanceWritesTheBytesHostsHaveKeptAllAlong)
{
    ORNAudioProcessor p;
    makeUsed (p);
    // No editor opens in this test, so its size can only come in through a restored state. Width
    // and height take two bytes each, high byte first: 0x0320 is 800 and 0x0258 is 600.
    auto sized = stateOf (p);
    const uint8_t editor[] = { 0x03, 0x20, 0x02, 0x58, 0x00 };   // 800 x 600, desktop
    std::memcpy (sized.data() + editorAt, editor, sizeof (editor));
    restore (p, sized);

    EXPECT_EQ (stateOf (p), Bytes (std::begin (goldenstate::bytes), std::end (goldenstate::bytes)));

    // The golden bytes must give the same state in an instance that never went through makeUsed;
    // otherwise the match above could rest on values p already held.
    ORNAudioProcessor fresh;
    restore (fresh, Bytes (std::begin (goldenstate::bytes), std::end (goldenstate::bytes)));
    EXPECT_EQ (stateOf (fresh), stateOf (p));
}

TEST_F (StateTest, RestoringIntoASecondInstanceAndSavingAgainGivesTheSameBytes)
{
    for (const bool used : { false, true })
    {
        SCOPED_TRACE (used ? "used instance" : "fresh instance");
        ORNAudioProcessor a;
        if (used)
            makeUsed (a);

        const auto first = stateOf (a);

        ORNAudioProcessor b;
        restore (b, first);
        EXPECT_EQ (stateOf (b), first);

        EXPECT_EQ (b.getCurrentProgram(), a.getCurrentProgram());
        EXPECT_EQ (editBufferOf (b), editBufferOf (a));
        EXPECT_EQ (settingsChunkOf (b), settingsChunkOf (a));
        EXPECT_EQ (b.getLcdContrast(), a.getLcdContrast());
        EXPECT_EQ (b.isEditViewSelected(), a.isEditViewSelected());
        EXPECT_EQ (b.getPanelState().getSettingsBlock(), a.getPanelState().getSettingsBlock());

        // The host sees the restored values in its parameters.
        for (int i = 0; i < b.getParameters().size(); ++i)
        {
            // The host side keeps values on a 0 to 1 scale, so the value is converted back before
            // it is compared with the engine's integer.
            auto& parameter = hostParameter (b, i);
            EXPECT_EQ ((int) parameter.convertFrom0to1 (parameter.getValue()), b.getEngine().getParameter (i)) << i;
        }

        // Restoring the same state again changes nothing.
        restore (b, first);
        EXPECT_EQ (stateOf (b), first);
    }
}

TEST_F (StateTest, RestoreSelectsTheProgramThenLaysTheSavedEditsOverIt)
{
    ORNAudioProcessor a;
    makeUsed (a);
    const auto saved = stateOf (a);

    ORNAudioProcessor b;
    const auto before = b.getProgramChangeCount();
    restore (b, saved);

    EXPECT_EQ (b.getCurrentProgram(), 7);
    EXPECT_GT (b.getProgramChangeCount(), before);

    // The restored edits belong in the edit buffer and not in the bank. Slot 7 must therefore
    // differ at parameters 3, 40, 113 and 122 and agree at the others; a restore that also stored
    // the program would make all of them equal.
    const auto slot = slotOf (b, 7);
    const auto edit = editBufferOf (b);

    for (int i = 0; i < ProgramRecord::numParameters; ++i)
    {
        const bool edited = std::find (std::begin (editedParameters), std::end (editedParameters), i) != std::end (editedParameters);
        if (edited)
            EXPECT_NE (edit[(size_t) i], slot[(size_t) i]) << "parameter " << i << " lost its unsaved edit";
        else
            EXPECT_EQ (edit[(size_t) i], slot[(size_t) i]) << "parameter " << i;
    }

    EXPECT_TRUE (b.getEngine().isEditBufferModified());
}

// Every case must leave p with exactly the state it had before, its own unsaved edit included, so
// a state has to be checked before any part of it is applied.
TEST_F (StateTest, UnusableStatesAreIgnoredAndTheInstrumentKeepsPlaying)
{
    ORNAudioProcessor source;
    makeUsed (source);
    const auto good = stateOf (source);

    // The fixed seed gives the same noise in every run, so a failing case can be repeated.
    juce::Random rng (8810);
    Bytes noise (4096);
    for (auto& b : noise)
        b = (uint8_t) rng.nextInt (256);

    const auto patched = [&good] (size_t offset, uint8_t value)
    {
        auto s = good;
        s[offset] = value;
        return s;
    };

    struct Case { const char* what; Bytes state; };
    // Offset 148 is the last letter of the settings tag. The lengths are wrong by one and by two:
    // 0x86 is 134 instead of 135, and 0x3C is 60 instead of 62.
    const Case cases[] = {
        { "empty", {} },
        { "one byte", Bytes (1, 'O') },
        { "cut inside the program chunk", Bytes (good.begin(), good.begin() + 100) },
        { "cut before the program number", Bytes (good.begin(), good.begin() + 216) },
        { "garbage", noise },
        { "garbage behind a valid magic", [&] { auto s = noise; std::memcpy (s.data(), "ORKP", 4); return s; }() },
        { "program magic", patched (0, 'X') },
        { "program length", patched (9, 0x86) },
        { "settings magic", patched (148, 'X') },
        { "settings length", patched (154, 0x3C) },
        { "program number 128", patched (programNumberAt, 128) },
        { "program number 255", patched (programNumberAt, 255) },
    };

    ORNAudioProcessor p;
    // Program 5 with an edit is neither a fresh start nor the program 7 of the cases, so both a
    // reset and a partial restore would show.
    p.setCurrentProgram (5);
    setFromHost (p, 3, otherValue (p, 3));
    const auto before = stateOf (p);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.setStateInformation (c.state.empty() ? nullptr : c.state.data(), (int) c.state.size());
        EXPECT_EQ (stateOf (p), before);
        EXPECT_EQ (p.getCurrentProgram(), 5);
    }

    // A null pointer with a plausible size: checking the size alone is not enough.
    p.setStateInformation (nullptr, 313);
    EXPECT_EQ (stateOf (p), before);
    EXPECT_TRUE (playsFinite (p));
}

// The length n decides between three outcomes. Below 217 nothing is taken, not even a complete
// program chunk; at 217 the program and settings load; from 218 on the saved program 7 is selected
// too. A cut inside the editor bytes or a trailing block must not cost the program or the
// settings.
TEST_F (StateTest, EveryCutOfAStateRestoresWhatItHoldsOrNothing)
{
    ORNAudioProcessor source;
    makeUsed (source);
    const auto good = stateOf (source);

    ORNAudioProcessor p;

    for (size_t n = 0; n <= good.size(); ++n)
    {
        SCOPED_TRACE (n);
        // Program 2 is neither 0 nor 7, so the three outcomes can be told apart. It is selected
        // again in every round because the cut before may have changed it.
        p.setCurrentProgram (2);
        Bytes cut (good.begin(), good.begin() + (std::ptrdiff_t) n);
        p.setStateInformation (cut.empty() ? nullptr : cut.data(), (int) n);

        if (n < programNumberAt)
        {
            EXPECT_EQ (p.getCurrentProgram(), 2);
        }
        else
        {
            // A state as short as the settings chunk's end carries no program number: program 0.
            EXPECT_EQ (p.getCurrentProgram(), n == programNumberAt ? 0 : 7);
            const auto now = stateOf (p);
            EXPECT_EQ (Bytes (now.begin() + 10, now.begin() + 217), Bytes (good.begin() + 10, good.begin() + 217));
        }
    }

    EXPECT_TRUE (playsFinite (p));
}

TEST_F (StateTest, DamagedParameterBytesArePlayedInsideTheirRanges)
{
    ORNAudioProcessor source;
    auto state = stateOf (source);

    // 0x7F is 127, the highest signed byte. The version bytes stay current, so no migration alters
    // the values before they are limited.
    for (size_t i = 10; i < 10 + ProgramRecord::numParameters; ++i)
        state[i] = 0x7F;

    ORNAudioProcessor p;
    restore (p, state);

    for (int i = 0; i < ProgramRecord::numParameters; ++i)
    {
        const auto v = p.getEngine().getParameter (i);
        EXPECT_GE (v, p.getEngine().getParameterMin (i)) << i;
        EXPECT_LE (v, p.getEngine().getParameterMax (i)) << i;
    }

    EXPECT_TRUE (playsFinite (p));
}

TEST_F (StateTest, EditorValuesAreRestoredAndMinusOneMeansChooseAgain)
{
    ORNAudioProcessor a;
    auto state = stateOf (a);
    const uint8_t editor[] = { 0x03, 0x20, 0x02, 0x58, 0x01 };   // 800 x 600, landscape
    std::memcpy (state.data() + editorAt, editor, sizeof (editor));

    ORNAudioProcessor b;
    restore (b, state);
    EXPECT_EQ (b.getEditorWidth(), 800);
    EXPECT_EQ (b.getEditorHeight(), 600);
    EXPECT_EQ (b.getEditorLayout(), 1);
    EXPECT_EQ (stateOf (b), state);

    // Instance a never had an editor, so its five bytes are 0xFF. Read as signed numbers, FF FF is
    // -1 for width and height and FF is -1 for the layout. They must replace the 800 x 600 that b
    // holds, not be skipped.
    restore (b, stateOf (a));
    EXPECT_EQ (b.getEditorWidth(), -1);
    EXPECT_EQ (b.getEditorHeight(), -1);
    EXPECT_EQ (b.getEditorLayout(), -1);
}

TEST_F (StateTest, OlderStatesRestoreWhatTheyCarryAndDefaultTheRest)
{
    ORNAudioProcessor source;
    makeUsed (source);
    auto full = stateOf (source);
    const uint8_t editor[] = { 0x02, 0x80, 0x01, 0xE0, 0x00 };   // 640 x 480, desktop
    std::memcpy (full.data() + editorAt, editor, sizeof (editor));

    auto olderSettings = full;
    olderSettings[151] = 0x22;   // ORKG version 1.0.34: no trailing blocks yet, even when present

    // Counted from the end, 5 bytes of edit view and 72 of panel data make 77, and + 2 reaches
    // panel byte 2. The 8-byte panel tag and the contrast byte add 9 more, which gives 86 for the
    // contrast.
    auto badPanel = full;
    badPanel[badPanel.size() - 77 + 2] = 101;   // the blocks are found from the end

    auto badContrast = full;
    badContrast[badContrast.size() - 86] = 101;

    auto badEditView = full;
    badEditView[badEditView.size() - 1] = 2;

    // The last three fields are what must hold after the restore; the defaults are true, 50 and
    // the default panel block. A bad block falls back alone: contrast 101 gives 50 while the panel
    // and the edit view still load.
    struct Case { const char* what; Bytes state; bool editView; int contrast; bool panelRestored; };
    const Case cases[] = {
        { "complete", full, false, 80, true },
        { "223 bytes of an older version", withoutTrailingBlocks (full), true, 50, false },
        { "settings version 1.0.34", olderSettings, true, 50, false },
        { "panel byte 2 = 101", badPanel, false, 80, false },
        { "contrast 101", badContrast, false, 50, true },
        { "edit-view byte 2", badEditView, true, 80, true },
    };

    const auto defaultPanel = ZelPanelState::getDefaultSettingsBlock();
    const auto usedPanel = source.getPanelState().getSettingsBlock();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ORNAudioProcessor p;
        // Contrast and edit view start on values the row does not expect, 20 being neither 50 nor
        // 80. A default must therefore be written by the restore and cannot be a leftover.
        p.setLcdContrast (20);
        p.setEditViewSelected (! c.editView);
        {
            // The panel value is written under the panel's lock, and the braces release it before
            // the restore starts.
            const std::lock_guard<std::recursive_mutex> guard (p.getPanelState().lock);
            p.getPanelState().cptValue = 9;
        }

        restore (p, c.state);

        // These values come from the first 223 bytes, so no row may disturb them.
        EXPECT_EQ (p.getCurrentProgram(), 7);
        EXPECT_EQ (editBufferOf (p), editBufferOf (source));
        EXPECT_EQ (p.getEngine().getSystemSetting (OrnEngine::transpose), -5.0f);
        EXPECT_EQ (p.getEngine().getSystemSetting (OrnEngine::outputLevel), 80.0f);
        EXPECT_EQ (p.getEditorWidth(), 640);
        EXPECT_EQ (p.getEditorHeight(), 480);
        EXPECT_EQ (p.getEditorLayout(), 0);

        EXPECT_EQ (p.isEditViewSelected(), c.editView);
        EXPECT_EQ (p.getLcdContrast(), c.contrast);
        EXPECT_EQ (p.getPanelState().getSettingsBlock(), c.panelRestored ? usedPanel : defaultPanel);
    }
}

TEST_F (StateTest, ProgramsOfAnOlderLayoutAreMigratedOnRestore)
{
    // A factory record is stored in the old layout: a state of an old version carries such.
    ORNAudioProcessor source;
    auto state = stateOf (source);
    // Version 0 in bytes 4 to 7 makes the restore migrate the record; under the current version
    // the factory bytes would be taken as they stand.
    std::memset (state.data() + 4, 0, 4);
    std::memcpy (state.data() + 10, OrnEngine::getFactoryProgram (3)->bytes, (size_t) ProgramRecord::size);

    Bytes expected (state.begin() + 10, state.begin() + 145);
    ASSERT_TRUE (migrateProgramData (expected.data(), ProgramRecord::size, ProgramRecord::size, 0));
    // If migration left this program unchanged, the test could not tell a migrated record from a
    // copied one.
    ASSERT_NE (expected, Bytes (state.begin() + 10, state.begin() + 145));

    ORNAudioProcessor p;
    restore (p, state);

    const auto now = stateOf (p);
    EXPECT_EQ (Bytes (now.begin() + 4, now.begin() + 8), Bytes ({ 0x01, 0x00, 0x1B, 0x00 }));

    // Values the voice holds inside its ranges come back as migrated.
    for (int i = 0; i < ProgramRecord::numParameters; ++i)
    {
        // Parameters are signed bytes: 0xFB means -5, while widening it without the cast would
        // give 251.
        const int migrated = (int) (int8_t) expected[(size_t) i];
        const auto& engine = p.getEngine();
        EXPECT_EQ (engine.getParameter (i), juce::jlimit (engine.getParameterMin (i), engine.getParameterMax (i), migrated)) << i;
    }
}

TEST_F (StateTest, StatesOfOtherVersionsRestoreWhatTheirVersionCarries)
{
    ORNAudioProcessor source;
    makeUsed (source);
    const auto good = stateOf (source);

    // The version stands four bytes into a chunk, at 4 for the program and at 145 + 4 = 149 for
    // the settings.
    const auto withVersion = [&good] (size_t offset, std::initializer_list<uint8_t> version)
    {
        auto s = good;
        std::copy (version.begin(), version.end(), s.begin() + (std::ptrdiff_t) offset);
        return s;
    };

    struct Case { const char* what; Bytes state; bool migrated; bool trailingBlocks; float breathCurve; };
    // Later versions are read like the current one. Version 0 sends the program through migration
    // although its bytes already have the current layout, so the expected bytes are migrated in
    // the same way below. Settings of version 0 keep the transpose, but the breath curve falls to
    // 0 and the trailing blocks are passed over.
    const Case cases[] = {
        { "program chunk of a later version", withVersion (4, { 0xFF, 0xFF, 0xFF, 0xFF }), false, true, 40.0f },
        { "program chunk of version 0", withVersion (4, { 0, 0, 0, 0 }), true, true, 40.0f },
        { "settings of a later version", withVersion (149, { 0x02, 0x00, 0x00, 0x00 }), false, true, 40.0f },
        { "settings of version 0", withVersion (149, { 0, 0, 0, 0 }), false, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ORNAudioProcessor p;
        restore (p, c.state);

        EXPECT_EQ (p.getCurrentProgram(), 7);
        auto expected = editBufferOf (source);
        if (c.migrated)
            migrateProgramData (expected.data(), ProgramRecord::size, ProgramRecord::size, 0);

        for (int i = 0; i < ProgramRecord::numParameters; ++i)
        {
            const auto& engine = p.getEngine();
            const int want = juce::jlimit (engine.getParameterMin (i), engine.getParameterMax (i), (int) (int8_t) expected[(size_t) i]);
            EXPECT_EQ (engine.getParameter (i), want) << i;
        }

        EXPECT_EQ (p.getEngine().getSystemSetting (OrnEngine::transpose), -5.0f);
        EXPECT_EQ (p.getEngine().getSystemSetting (OrnEngine::breathCurve), c.breathCurve);
        EXPECT_EQ (p.getLcdContrast(), c.trailingBlocks ? 80 : 50);
        EXPECT_EQ (p.isEditViewSelected(), ! c.trailingBlocks);

        for (int i = 0; i < ProgramRecord::numParameters; ++i)
        {
            EXPECT_GE (p.getEngine().getParameter (i), p.getEngine().getParameterMin (i)) << i;
            EXPECT_LE (p.getEngine().getParameter (i), p.getEngine().getParameterMax (i)) << i;
        }

        EXPECT_TRUE (playsFinite (p));
    }
}
