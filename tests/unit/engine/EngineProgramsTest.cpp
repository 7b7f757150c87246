/*
 * Checks how OrnEngine moves programs between the 128-slot bank, the edit buffer and the modules,
 * and what listeners hear about it. Selecting a program copies its slot into the edit buffer and
 * the modules; storing copies the edit buffer back to a slot. The current program's name is read
 * from and written to the edit buffer, so its slot can differ until it is stored. Recording
 * listeners are mostly registered after the setup steps, so the expected call lists hold only what
 * the tested calls send.
 */
#include <gtest/gtest.h>

#include "OrnEngine.h"
#include "RecordingListener.h"

#include <cstring>

namespace
{
    // Builds a record that differs from factory program 0 in one value and the name, so a test can
    // recognise it after a copy. The name field is cleared first, since a shorter name would
    // otherwise keep the tail of the old one. The name must fit in nameSize bytes, because memcpy
    // does not check.
    ProgramRecord recordWithValue (int parameter, int value, const char* name)
    {
        ProgramRecord r = *OrnEngine::getFactoryProgram (0);
        r.setValue (parameter, value);
        std::memset (r.name(), 0, (size_t) ProgramRecord::nameSize);
        std::memcpy (r.name(), name, std::strlen (name));
        return r;
    }

    // Reads up to the first zero byte, so a name that fills all ten bytes relies on a zero
    // following it in the record.
    std::string nameBytes (const ProgramRecord& r)
    {
        return std::string (reinterpret_cast<const char*> (r.name()));
    }
}

TEST (EnginePrograms, ConstructionFillsTheBankAndMap)
{
    OrnEngine engine;

    // Each base is the sum of the parameter counts before it: the modules hold 109, 2, 2, 4, 4 and
    // 3 parameters, 124 in total. Global 110 is therefore module 1, local 1, and 123 is module 5,
    // local 2.
    const int bases[] = { 0, 109, 111, 113, 117, 121 };
    for (int m = 0; m < OrnEngine::numModules; ++m)
        EXPECT_EQ (engine.getModuleBase (m), bases[m]);

    EXPECT_EQ (engine.getNumParameterEntries(), 124);
    EXPECT_EQ (engine.getParameterMapEntry (0).module, 0);
    EXPECT_EQ (engine.getParameterMapEntry (110).module, 1);
    EXPECT_EQ (engine.getParameterMapEntry (110).local, 1);
    EXPECT_EQ (engine.getParameterMapEntry (123).module, 5);
    EXPECT_EQ (engine.getParameterMapEntry (123).local, 2);

    // Slots past the 31 factory programs are filled with whole copies of program 0, name included.
    for (int n = 31; n < OrnEngine::numPrograms; ++n)
        EXPECT_EQ (std::memcmp (engine.getProgramRecord (n).bytes, engine.getProgramRecord (0).bytes, ProgramRecord::size), 0) << n;

    EXPECT_EQ (std::memcmp (engine.getEditBuffer().bytes, engine.getProgramRecord (0).bytes, ProgramRecord::size), 0);
    EXPECT_EQ (engine.getCurrentProgramIndex(), 0);
    EXPECT_FALSE (engine.isWriteProtected());

    // The modules start from their own defaults, not from program 0.
    EXPECT_EQ (engine.getParameter (113), engine.getParameterDefault (113));
    EXPECT_EQ (engine.getParameter (117), 70);
}

TEST (EnginePrograms, FactoryProgramsCarryTheirNamesAndSharedEffects)
{
    const char* names[] = { "PLOX", "VRIM", "SKAV", "T.Q.", "T.Q-6", "SAX", "HARMONICA", "DIRTHORN", "VIOLNCELLO",
                            "V.CELLO UN", "V.CELLO OC", "VIOLN 6", "SYNTH 1", "SYNTH 2", "SYNTH 3", "SYNTH 4",
                            "CLARINET", "W.CLARINET", "FLUTE", "W.FLUTE 1", "TRUMPET", "BSC BRASS", "BASSOON",
                            "OCHARINA", "WOW", "NATURAL", "PACA-PACA", "VUMA-MAIN", "KWOMAIN", "T.Q-R.T.N", "PAN FLUTE" };
    // Values of parameters 109 to 123, the ones after the voice, which are the same in each
    // factory program. Entry 4, for instance, is parameter 113 with the value 70.
    const int effects[] = { 90, 0, 40, 0, 70, 0, 30, 0, 70, 30, 100, 15, 0, 0, 0 };

    OrnEngine engine;
    for (int n = 0; n < OrnEngine::numFactoryPrograms; ++n)
    {
        const auto* r = OrnEngine::getFactoryProgram (n);
        // An assertion rather than an expectation, because the next lines dereference the pointer.
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (nameBytes (*r), names[n]);
        EXPECT_EQ (engine.getProgramName (n), juce::String (names[n]));
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ (r->getValue (109 + k), effects[k]) << n << " " << k;
    }

    const auto* first = OrnEngine::getFactoryProgram (0);
    const int firstBytes[] = { 0, 2, 0, 20, 8, 0, 0, 100, 0, 0, 0, 0, 0, 38, 0, 0, 53 };
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ (first->getValue (k), firstBytes[k]) << k;
    // A negative value shows that the stored bytes are read as signed numbers; unsigned, this one
    // would come back as 254.
    EXPECT_EQ (first->getValue (32), -2);
    EXPECT_EQ (first->getValue (79), 100);

    EXPECT_EQ (OrnEngine::getFactoryProgram (-1), nullptr);
    EXPECT_EQ (OrnEngine::getFactoryProgram (31), nullptr);
}

// A name is cut at ten bytes, but never inside a character: nine letters plus a two-byte character
// make eleven bytes, so the whole character is dropped and nine bytes remain. With eight letters
// it fits exactly. Stray or incomplete UTF-8 bytes are left out.
TEST (EnginePrograms, NamesAreStoredInTenBytesWithTheYenAsOneByte)
{
    struct Case { const char* text; std::string stored; const char* shown; };
    // The literals are split after the hex escapes because an escape takes in all hex digits that
    // follow it; in one piece, the 1, 2 and 3 would become part of the byte.
    const Case cases[] = {
        { "ABCDEFGHIJKL", "ABCDEFGHIJ", "ABCDEFGHIJ" },
        { "ABCDEFGHI\xC3\xA9", "ABCDEFGHI", "ABCDEFGHI" },
        { "ABCDEFGH\xC3\xA9", "ABCDEFGH\xC3\xA9", "ABCDEFGH\xC3\xA9" },
        { "\xC2\xA5" "123", "\xA5" "123", "\xC2\xA5" "123" },
        { "\xC2\xC2\xA5" "9", "\xA5" "9", "\xC2\xA5" "9" },
        { "AB\xE3\x81", "AB", "AB" },
        { "", "", "" },
    };

    for (auto& c : cases)
    {
        OrnEngine engine;
        // Slot 4 is not the current program, so the name goes straight into the bank, where the
        // next line can read it.
        engine.setProgramName (4, c.text);
        EXPECT_EQ (nameBytes (engine.getProgramRecord (4)), c.stored) << c.text;
        // The raw name keeps the yen as its single stored byte, while getProgramName turns it back
        // into two-byte UTF-8.
        EXPECT_EQ (engine.getRawProgramName (4), c.stored);
        EXPECT_EQ (engine.getProgramName (4), juce::String::fromUTF8 (c.shown)) << c.text;
    }
}

TEST (EnginePrograms, RenamingTheCurrentProgramTouchesOnlyTheEditBuffer)
{
    OrnEngine engine;
    RecordingListener listener;
    ScopedRegistration registration (engine, listener);

    // Another slot is renamed in the bank directly, and listeners are not told.
    engine.setProgramName (7, "OTHER");
    EXPECT_EQ (nameBytes (engine.getProgramRecord (7)), "OTHER");
    EXPECT_TRUE (listener.calls.empty());

    engine.setProgramName (0, "MINE");
    EXPECT_EQ (nameBytes (engine.getEditBuffer()), "MINE");
    EXPECT_EQ (nameBytes (engine.getProgramRecord (0)), "PLOX");
    EXPECT_EQ (engine.getProgramName (0), "MINE");
    EXPECT_EQ (listener.calls, std::vector<std::string> { "programListChanged" });
    // A new name alone does not count as a modification; only parameter edits are tracked here.
    EXPECT_FALSE (engine.isEditBufferModified());

    engine.storeProgram (0);
    EXPECT_EQ (nameBytes (engine.getProgramRecord (0)), "MINE");
}

TEST (EnginePrograms, WriteProtectionGuardsStoreAndRecordButNotTheWholeBank)
{
    OrnEngine engine;
    RecordingListener listener;
    ScopedRegistration registration (engine, listener);

    const ProgramRecord before = engine.getProgramRecord (5);
    // Changes the edit buffer only. The value 42 has to survive the refused store and the bank
    // load to be stored at the end.
    engine.setParameter (10, 42);
    engine.setWriteProtected (true);

    EXPECT_FALSE (engine.storeProgram (5));
    engine.setProgramRecord (6, recordWithValue (10, 33, "X"));

    EXPECT_EQ (std::memcmp (engine.getProgramRecord (5).bytes, before.bytes, ProgramRecord::size), 0);
    EXPECT_NE (engine.getProgramRecord (6).getValue (10), 33);
    EXPECT_TRUE (listener.calls.empty());

    // setBank takes a bare pointer, so the buffer has to hold the full bankSize bytes. With each
    // byte set to 7, even the first parameter of the last program must read 7.
    std::vector<uint8_t> bank ((size_t) OrnEngine::bankSize, 7);
    engine.setBank (bank.data());
    EXPECT_EQ (engine.getProgramRecord (127).getValue (0), 7);
    EXPECT_TRUE (listener.calls.empty());

    engine.setWriteProtected (false);
    // Slot 128 is one past the end, so this store fails for its index and no longer because of the
    // protection.
    EXPECT_FALSE (engine.storeProgram (128));
    EXPECT_TRUE (engine.storeProgram (5));
    EXPECT_EQ (engine.getProgramRecord (5).getValue (10), 42);
    EXPECT_EQ (listener.calls, std::vector<std::string> { "programStored 5" });
}

// After the swap the second slot is selected, which loads the record that came from the first:
// slot 7 now holds THREE, so parameter 10 reads 33. The selection is announced before the two
// changed slots.
TEST (EnginePrograms, SwapExchangesSlotsSelectsTheSecondAndNotifiesInOrder)
{
    OrnEngine engine;
    engine.setProgramRecord (3, recordWithValue (10, 33, "THREE"));
    engine.setProgramRecord (7, recordWithValue (10, 77, "SEVEN"));

    RecordingListener first, second;
    ScopedRegistration r1 (engine, first);
    ScopedRegistration r2 (engine, second);

    engine.swapPrograms (3, 7);

    EXPECT_EQ (nameBytes (engine.getProgramRecord (7)), "THREE");
    EXPECT_EQ (nameBytes (engine.getProgramRecord (3)), "SEVEN");
    EXPECT_EQ (engine.getCurrentProgramIndex(), 7);
    EXPECT_EQ (engine.getParameter (10), 33);
    EXPECT_EQ (engine.getProgramName (7), "THREE");

    const std::vector<std::string> expected { "programListChanged", "currentProgramChanged", "programChanged 3", "programChanged 7" };
    EXPECT_EQ (first.calls, expected);
    EXPECT_EQ (second.calls, expected);
}

TEST (EnginePrograms, SelectProgramLoadsModulesAndNotifies)
{
    OrnEngine engine;
    engine.setProgramRecord (9, recordWithValue (113, 55, "NINE"));
    // Leaves the edit buffer modified, so the later check shows that selecting a program clears
    // that state.
    engine.setParameter (0, 5);

    RecordingListener listener;
    ScopedRegistration registration (engine, listener);

    engine.selectProgram (9);

    EXPECT_EQ (engine.getCurrentProgramIndex(), 9);
    EXPECT_EQ (engine.getParameter (113), 55);
    EXPECT_EQ (engine.getEditBuffer().getValue (113), 55);
    EXPECT_EQ (nameBytes (engine.getEditBuffer()), "NINE");
    EXPECT_FALSE (engine.isEditBufferModified());
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "programListChanged", "currentProgramChanged" }));

    engine.setParameter (113, 56);
    EXPECT_TRUE (engine.isEditBufferModified());

    listener.calls.clear();
    // Moves the index without loading the program: parameter 113 keeps the edited 56 and the
    // program list is not announced.
    engine.setCurrentProgramIndex (2);
    EXPECT_EQ (listener.calls, std::vector<std::string> { "currentProgramChanged" });
    EXPECT_EQ (engine.getParameter (113), 56);
}

// Loading a record directly replaces the sound being edited but not its slot. The name of program
// 4 still changes to TUTOR, because 4 is current and its name comes from the edit buffer.
TEST (EnginePrograms, LoadEditBufferKeepsTheIndexAndTheBank)
{
    OrnEngine engine;
    engine.selectProgram (4);
    const ProgramRecord slot = engine.getProgramRecord (4);

    RecordingListener listener;
    ScopedRegistration registration (engine, listener);
    engine.loadEditBuffer (recordWithValue (121, -6, "TUTOR"));

    EXPECT_EQ (engine.getCurrentProgramIndex(), 4);
    EXPECT_EQ (engine.getParameter (121), -6);
    EXPECT_EQ (engine.getProgramName (4), "TUTOR");
    EXPECT_EQ (std::memcmp (engine.getProgramRecord (4).bytes, slot.bytes, ProgramRecord::size), 0);
    EXPECT_EQ (listener.calls, std::vector<std::string> { "programListChanged" });
}

// Parameters with labels show the label of their value; the others show the plain number with its
// sign.
TEST (EnginePrograms, ParameterTextUsesLabelsOrTheSignedValue)
{
    OrnEngine engine;

    struct Case { int parameter, value; const char* text; };
    const Case cases[] = {
        { 62, 0, "SINGLE" },
        { 62, 1, "MULTI" },
        { 62, 5, "MULTI" },      // the voice clamps it into its range, so the labels are never read past
        { 110, -25, "-25" },
        { 113, 70, "70" },
    };

    for (auto& c : cases)
    {
        engine.setParameter (c.parameter, c.value);
        EXPECT_EQ (engine.getParameterText (c.parameter), c.text) << c.parameter << " = " << c.value;
    }

    EXPECT_STREQ (engine.getParameterName (110), "EX:MIX");
    EXPECT_EQ (engine.getParameterMin (110), -100);
    EXPECT_EQ (engine.getParameterMax (123), 18);
}

TEST (EnginePrograms, DeviceBroadcastsReachEveryListenerInOrder)
{
    OrnEngine engine;
    RecordingListener a, b;
    ScopedRegistration ra (engine, a);
    ScopedRegistration rb (engine, b);

    engine.notifyRemoteConnected();
    engine.notifyRemoteDisconnected();
    engine.notifyRemoteDeviceRejected();
    engine.notifyMidiDevicesChanged();

    const std::vector<std::string> expected { "remoteConnected", "remoteDisconnected", "remoteDeviceRejected", "midiDevicesChanged" };
    EXPECT_EQ (a.calls, expected);
    EXPECT_EQ (b.calls, expected);
}

// Each registration counts, so a listener added twice is called twice per event. One removal
// deletes both: the count for a stays at 2, while b reaches 2 with one call from each event.
TEST (EnginePrograms, ListenerAddedTwiceIsRemovedCompletely)
{
    OrnEngine engine;
    RecordingListener a, b;
    engine.addListener (&a);
    engine.addListener (&b);
    engine.addListener (&a);

    engine.notifyRemoteConnected();
    EXPECT_EQ (a.calls.size(), 2u);

    engine.removeListener (&a);
    engine.notifyRemoteConnected();
    EXPECT_EQ (a.calls.size(), 2u);
    EXPECT_EQ (b.calls.size(), 2u);
    // The engine was given a bare pointer, and b is destroyed before the engine, so it is taken
    // off the list first.
    engine.removeListener (&b);
}
