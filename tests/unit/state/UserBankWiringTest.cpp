/*
 * Checks that the engine's program bank and the user bank file stay in step. A first start creates
 * the file; a store, swap or rename reaches it once the message thread has run, and a store still
 * pending is written when the instance goes. The helpers read the file anew on each call, so the
 * comparisons are with what is on disk at that moment.
 */
#include "StateTestSupport.h"
#include "MessageLoop.h"

#include "OrnBankFile.h"

using namespace statetest;

namespace
{
juce::File userBankFile()
{
    return OrnDataFolder::get().getChildFile ("UserPresets.ork8kbank");
}

Bytes programsOnDisk()
{
    OrnBankFile::Contents contents;
    EXPECT_TRUE (OrnBankFile::read (userBankFile(), contents).wasOk());
    return contents.programs;
}

// Gives an empty vector when the file holds no full bank, so the slice cannot leave the data. With
// 135 bytes per record, slot 12 is bytes 1620 to 1754.
Bytes slotOnDisk (int n)
{
    const auto programs = programsOnDisk();
    if (programs.size() != (size_t) OrnEngine::bankSize)
        return {};
    return { programs.begin() + n * ProgramRecord::size, programs.begin() + (n + 1) * ProgramRecord::size };
}

Bytes bankOf (ORNAudioProcessor& p)
{
    const auto* data = p.getEngine().getBankData();
    return { data, data + OrnEngine::bankSize };
}

void store (ORNAudioProcessor& p, int n)
{
    const OrnEngine::EditLock::ScopedLockType guard (p.getEngine().getEditLock());
    p.getEngine().storeProgram (n);
}
} // namespace

TEST_F (StateTest, FirstStartWritesTheUserBankAndTheNextStartOnlyReadsIt)
{
    const juce::Time longAgo (2021, 5, 1, 10, 0);

    {
        ORNAudioProcessor p;
        EXPECT_EQ (&p.getUserBank(), &p.getUserBank());
        EXPECT_EQ (p.getUserBank().getUserBankFile(), userBankFile());
        ASSERT_TRUE (userBankFile().existsAsFile());
        // The programs, and the SoundFont assignments as an "ORSF" block.
        EXPECT_EQ (userBankFile().getSize(), 17296 + 8 + p.getSoundFontLibrary()->assignmentsToJson().getNumBytesAsUTF8());
        EXPECT_EQ (programsOnDisk(), bankOf (p));
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_EQ (slotOf (p, 0), editBufferOf (p));
    }

    // The old date reveals a rewrite even if it puts the same bytes back.
    ASSERT_TRUE (userBankFile().setLastModificationTime (longAgo));
    juce::MemoryBlock before;
    userBankFile().loadFileAsData (before);

    {
        ORNAudioProcessor p;
        EXPECT_EQ (programsOnDisk(), bankOf (p));
    }

    EXPECT_EQ (userBankFile().getLastModificationTime(), longAgo);
    juce::MemoryBlock after;
    userBankFile().loadFileAsData (after);
    EXPECT_EQ (after, before);
}

TEST_F (StateTest, StoredAndExchangedProgramsReachTheUserBankSoonAfter)
{
    ORNAudioProcessor p;
    makeUsed (p);
    const auto edits = editBufferOf (p);

    store (p, 12);
    // Saved by the message thread, not inside the store.
    EXPECT_NE (slotOnDisk (12), edits);
    messageloop::deliverPending();
    EXPECT_EQ (slotOnDisk (12), edits);

    {
        const OrnEngine::EditLock::ScopedLockType guard (p.getEngine().getEditLock());
        p.getEngine().swapPrograms (12, 20);
    }
    messageloop::deliverPending();
    EXPECT_EQ (slotOnDisk (20), edits);
    EXPECT_EQ (programsOnDisk(), bankOf (p));

    // A host renaming a slot other than the current program changes the bank too.
    p.changeProgramName (30, "HORN");
    messageloop::deliverPending();
    EXPECT_EQ (programsOnDisk(), bankOf (p));
    // The name is read up to its first null byte, so a remnant of an older name right behind HORN
    // would fail here.
    EXPECT_EQ (juce::String ((const char*) slotOnDisk (30).data() + ProgramRecord::nameOffset), "HORN");

    // The next instance starts with them.
    ORNAudioProcessor next;
    EXPECT_EQ (bankOf (next), bankOf (p));
}

TEST_F (StateTest, AStoreRightBeforeTheInstanceGoesIsNotLost)
{
    Bytes edits;
    {
        ORNAudioProcessor p;
        makeUsed (p);
        edits = editBufferOf (p);
        // Pending messages are not delivered in this test, so the bank has to be written by the
        // time p is destroyed.
        store (p, 99);
    }

    EXPECT_EQ (slotOnDisk (99), edits);
}
