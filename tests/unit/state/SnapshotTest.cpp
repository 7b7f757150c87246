/*
 * Checks what becomes of the user's program while a tutorial program plays. saveEditBufferSnapshot
 * puts the edit buffer aside, loads a given record or a factory program and write-protects the
 * bank; restoreEditBufferSnapshot brings the user's program back and lifts the protection. Between
 * the two calls, saving and restoring a state work on the program put aside, not on the one that
 * sounds.
 */
#include "StateTestSupport.h"

#include "engine/RecordingListener.h"

using namespace statetest;

namespace
{
Bytes recordBytes (const ProgramRecord& r)
{
    return { r.bytes, r.bytes + ProgramRecord::size };
}

// Keeps the parameter bytes at the front of a record, so the bytes behind them do not count in a
// comparison.
Bytes parametersOf (const Bytes& record)
{
    return { record.begin(), record.begin() + ProgramRecord::numParameters };
}

// A failed EXPECT marks the test but does not end it, so a record is returned either way.
Bytes migratedFactory (int i)
{
    ProgramRecord r;
    EXPECT_TRUE (OrnEngine::getMigratedFactoryProgram (i, r));
    return recordBytes (r);
}
} // namespace

TEST_F (StateTest, TutorialPlaysTheMigratedFactoryProgramAndGivesTheUsersProgramBack)
{
    ORNAudioProcessor p;
    makeUsed (p);
    auto& engine = p.getEngine();
    const auto userEdits = editBufferOf (p);
    const auto slot5 = slotOf (p, 5);

    p.saveEditBufferSnapshot (3);
    ASSERT_TRUE (p.hasEditBufferSnapshot());
    EXPECT_TRUE (engine.isWriteProtected());

    // The factory table keeps the old layout; what plays is the migrated record.
    const auto expected = migratedFactory (3);
    ASSERT_NE (expected, recordBytes (*OrnEngine::getFactoryProgram (3)));
    EXPECT_EQ (parametersOf (editBufferOf (p)), parametersOf (expected));
    EXPECT_EQ (p.getCurrentProgram(), 7);

    // The bank cannot be overwritten meanwhile.
    {
        // The store runs under the edit lock and must leave slot 5 alone. The same call after the
        // restore has to write the edits, which shows that the protection and not the call made
        // the difference.
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.storeProgram (5);
    }
    EXPECT_EQ (slotOf (p, 5), slot5);

    // A second tutorial program keeps the first snapshot.
    p.saveEditBufferSnapshot (4);

    // The listener is registered around the restore only, so the single call counted below cannot
    // come from the two snapshots.
    RecordingListener listener;
    {
        ScopedRegistration registration (engine, listener);
        p.restoreEditBufferSnapshot();
    }

    EXPECT_FALSE (p.hasEditBufferSnapshot());
    EXPECT_FALSE (engine.isWriteProtected());
    EXPECT_EQ (editBufferOf (p), userEdits);
    EXPECT_EQ (p.getCurrentProgram(), 7);
    EXPECT_EQ (listener.count ("currentProgramChanged"), 1);

    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.storeProgram (5);
    }
    EXPECT_EQ (slotOf (p, 5), userEdits);
}

TEST_F (StateTest, TutorialProgramsFromARecordOrOutsideTheFactoryTable)
{
    ORNAudioProcessor p;
    const auto user = editBufferOf (p);
    const auto userName = p.getProgramName (0);

    // No record and no such factory program: protected, but the user's program keeps playing.
    p.saveEditBufferSnapshot (31);
    EXPECT_TRUE (p.hasEditBufferSnapshot());
    EXPECT_TRUE (p.getEngine().isWriteProtected());
    EXPECT_EQ (editBufferOf (p), user);
    p.restoreEditBufferSnapshot();

    // A record of 135 bytes or more wins over the factory index; a shorter one is not used.
    auto record = migratedFactory (9);
    // Parameter 3 gets a value the user's program does not hold. The extra byte makes the record
    // 136 bytes long and must not stop it from being used.
    record[3] = (uint8_t) otherValue (p, 3);
    record.push_back (0xEE);

    p.saveEditBufferSnapshot (2, record.data(), (int) record.size());
    EXPECT_EQ (parametersOf (editBufferOf (p)), parametersOf (record));
    p.restoreEditBufferSnapshot();

    // 134 is one byte short of a record, so factory program 2 plays although data was passed.
    p.saveEditBufferSnapshot (2, record.data(), 134);
    EXPECT_EQ (parametersOf (editBufferOf (p)), parametersOf (migratedFactory (2)));
    p.restoreEditBufferSnapshot();
    EXPECT_EQ (parametersOf (editBufferOf (p)), parametersOf (user));
    EXPECT_EQ (p.getProgramName (p.getCurrentProgram()), userName);
}

TEST_F (StateTest, RestoringWithoutASnapshotTellsNobody)
{
    ORNAudioProcessor p;
    RecordingListener listener;
    ScopedRegistration registration (p.getEngine(), listener);
    p.restoreEditBufferSnapshot();
    EXPECT_TRUE (listener.calls.empty());
}

TEST_F (StateTest, WhileATutorialPlaysTheStateKeepsTheUsersProgram)
{
    ORNAudioProcessor p;
    makeUsed (p);
    const auto userState = stateOf (p);

    p.saveEditBufferSnapshot (3);
    const auto during = stateOf (p);
    // The first 145 bytes are the program chunk with its header. They must carry the user's edits,
    // or a project saved during a tutorial would come back with the tutorial program.
    EXPECT_EQ (Bytes (during.begin(), during.begin() + 145), Bytes (userState.begin(), userState.begin() + 145));
    EXPECT_EQ (during[217], 7);

    // A restore now replaces only what comes back after the tutorial.
    ORNAudioProcessor other;
    // The other instance differs in program number, one edit and the transpose. The first two wait
    // in the snapshot until the tutorial ends, while the running settings stay as they are.
    other.setCurrentProgram (11);
    setFromHost (other, 40, otherValue (other, 40));
    other.getEngine().setSystemSetting (OrnEngine::transpose, 7.0f);
    const auto otherState = stateOf (other);

    const auto tutorialBuffer = editBufferOf (p);
    const auto settingsBefore = settingsChunkOf (p);
    restore (p, otherState);

    EXPECT_EQ (editBufferOf (p), tutorialBuffer);
    EXPECT_EQ (settingsChunkOf (p), settingsBefore);
    EXPECT_EQ (p.getCurrentProgram(), 7);
    const auto saved = stateOf (p);
    EXPECT_EQ (Bytes (saved.begin(), saved.begin() + 145), Bytes (otherState.begin(), otherState.begin() + 145));
    EXPECT_EQ (saved[217], 11);

    p.restoreEditBufferSnapshot();
    EXPECT_EQ (editBufferOf (p), editBufferOf (other));
    EXPECT_EQ (p.getCurrentProgram(), 11);
}

TEST_F (StateTest, AnInstanceThatGoesDuringATutorialGivesTheUsersProgramBackFirst)
{
    RecordingListener listener;

    {
        ORNAudioProcessor p;
        const auto user = editBufferOf (p);
        p.saveEditBufferSnapshot (5);
        // Added after the snapshot, so the one call counted below comes from the destruction of p.
        // The listener stands outside the braces because it must outlive the engine that calls it.
        p.getEngine().addListener (&listener);
        ASSERT_NE (editBufferOf (p), user);
    }

    EXPECT_EQ (listener.count ("currentProgramChanged"), 1);
}
