/*
 * Tests the flow that copies SoundFonts between local and cloud storage and then switches the save
 * location. FakeStorages supplies the flow's context: starting a copy only stores a job, and
 * finishCopy later runs it and then the posted work, so each test decides what happens while a
 * copy is pending. The job calls the library's real file copy on temporary folders. Presented
 * records the progress and results passed to the caller, and adopted records changes of save
 * location. Everything runs on one thread, so the order of events is fixed.
 */
#include "OrnSoundFontCopyFlow.h"
#include "TemporaryRoot.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
using Outcome = OrnSoundFontCopyFlow::Outcome;

/** Local storage and a cloud folder of the test's own, and a copier that runs the library's
    file copy between them when the test lets it (as the library's worker would, later). */
struct FakeStorages
{
    FakeStorages()
    {
        local.getChildFile ("SoundFonts").createDirectory();
        cloud.getChildFile ("SoundFonts").createDirectory();
    }

    OrnSoundFontCopyFlow::Context context()
    {
        OrnSoundFontCopyFlow::Context c;
        // Nothing is copied here; the work is stored in pending until finishCopy. The lambda takes
        // its own copies of the flag and callbacks because the job may run after the flow that
        // started it is destroyed.
        c.copy = [this] (int direction, const juce::String& text, OrnSoundFontLibrary::CancelFlag& flag,
                         std::function<void (double)> progress, OrnSoundFontLibrary::ResultCallback completion)
        {
            ++copies;
            pending = [this, direction, text, flag, progress, completion]
            {
                // Direction runs opposite to the destination passed to start: direction 0 writes
                // to the cloud, which is destination 1.
                const auto& from = direction == 0 ? local : cloud;
                const auto& to = direction == 0 ? cloud : local;
                // Existence is checked when the job runs, not when it is queued. A missing root is
                // passed as an empty File, which the copy reports as an unavailable source or
                // destination.
                const auto result = OrnSoundFontLibrary::copyStorageFiles (from.exists() ? from : juce::File(),
                                                                           to.exists() ? to : juce::File(), text, flag, progress);
                completion (result);
            };
        };
        c.assignmentsText = [] { return juce::String (R"({"3":{"file":"Flute.sf2","preset":2}})"); };
        c.adopt = [this] (int destination) { adopted.push_back (destination); };
        // Posted work waits in a queue in place of a message loop, so it runs only when runPosted
        // is called.
        c.post = [this] (std::function<void()> w) { posted.push_back (std::move (w)); };
        return c;
    }

    /** The copy's worker ends, then the posted progress arrives. */
    void finishCopy()
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE (pending != nullptr) << "no copy was started";
        auto job = std::move (pending);
        // A moved-from std::function has no guaranteed state, so pending is emptied explicitly.
        // Doing it before the job runs also keeps a copy started by that job from being wiped out.
        pending = nullptr;
        job();
        runPosted();
    }

    void runPosted()
    {
        // Each item leaves the queue before it runs, so work it posts in turn is handled by the
        // same loop.
        while (! posted.empty())
        {
            auto w = std::move (posted.front());
            posted.pop_front();
            w();
        }
    }

    void put (const juce::File& root, const juce::String& name, int size) const
    {
        juce::MemoryBlock bytes ((size_t) size, true);
        root.getChildFile ("SoundFonts").getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Must stay ahead of local and cloud: members are initialised in declaration order, and both
    // paths are derived from this folder.
    TemporaryRoot temporary;
    juce::File local = temporary.get().getChildFile ("local");
    juce::File cloud = temporary.get().getChildFile ("cloud");
    int copies = 0;
    std::function<void()> pending;
    std::deque<std::function<void()>> posted;
    std::vector<int> adopted;
};

/** What the flow hands its presenter. */
struct Presented
{
    OrnSoundFontCopyFlow::ProgressHandler progress() { return [this] (double f) { fractions.push_back (f); }; }
    OrnSoundFontCopyFlow::FinishHandler finish() { return [this] (const OrnSoundFontCopyFlow::Result& r) { results.push_back (r); }; }

    std::vector<double> fractions;
    std::vector<OrnSoundFontCopyFlow::Result> results;
};
} // namespace

TEST (SoundFontCopyFlow, MovesTheSoundFontsAndThenTheSaveLocation)
{
    // destination: 1 iCloud, 0 local storage; the storage that is missing, if any.
    struct Case { const char* what; int destination; const char* missing; Outcome outcome; const char* message; };
    const std::vector<Case> cases {
        { "to iCloud", 1, nullptr, Outcome::copied, "" },
        { "to local storage", 0, nullptr, Outcome::copied, "" },
        { "to a missing cloud folder", 1, "cloud", Outcome::failed, "The destination storage is not available" },
        { "from a missing cloud folder", 0, "cloud", Outcome::failed, "The source storage is not available" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeStorages storages;
        // The source is the storage opposite the destination, so for destination 1 the files start
        // in local storage.
        const auto& source = c.destination == 1 ? storages.local : storages.cloud;
        const auto& destination = c.destination == 1 ? storages.cloud : storages.local;
        storages.put (source, "Flute.sf2", 3000);
        storages.put (source, "Drums.DLS", 500);
        storages.put (source, "notes.txt", 10);
        if (c.missing != nullptr)
            storages.temporary.get().getChildFile (c.missing).deleteRecursively();

        OrnSoundFontCopyFlow flow (storages.context());
        Presented presented;
        // Starting succeeds even when a storage is missing; that failure arrives later through the
        // finish handler.
        ASSERT_TRUE (flow.start (c.destination, presented.progress(), presented.finish()));
        EXPECT_TRUE (flow.isRunning());
        EXPECT_TRUE (presented.results.empty()) << "the copy ends later";
        storages.finishCopy();

        ASSERT_EQ (presented.results.size(), 1u);
        EXPECT_EQ (presented.results[0].outcome, c.outcome);
        EXPECT_EQ (presented.results[0].message, c.message);
        EXPECT_FALSE (flow.isRunning());

        if (c.outcome == Outcome::copied)
        {
            // The save location changes exactly once, to the requested destination, and only on
            // the copied outcome.
            EXPECT_EQ (storages.adopted, std::vector<int> { c.destination });
            EXPECT_EQ (destination.getChildFile ("SoundFonts/Flute.sf2").getSize(), 3000);
            EXPECT_EQ (destination.getChildFile ("SoundFonts/Drums.DLS").getSize(), 500);
            // Only SoundFont files are carried over: .sf2 and the upper-case .DLS arrive, the text
            // file does not.
            EXPECT_FALSE (destination.getChildFile ("SoundFonts/notes.txt").exists());
            // The preset assignments travel with the fonts, written as a JSON file in the
            // destination's root and not in its SoundFonts folder.
            EXPECT_EQ (destination.getChildFile ("UserPresets.soundfonts.json").loadFileAsString(),
                       storages.context().assignmentsText());
            ASSERT_FALSE (presented.fractions.empty());
            // Progress is a fraction, and its last value must be exactly 1.
            EXPECT_DOUBLE_EQ (presented.fractions.back(), 1.0);
        }
        else
        {
            EXPECT_TRUE (storages.adopted.empty()) << "a failed copy keeps the save location";
        }
    }
}

TEST (SoundFontCopyFlow, ACancelKeepsTheSaveLocationWhateverTheCopySays)
{
    // Cancelled before the worker looked (the copy says "Cancelled"), or after it had copied
    // everything (the copy says success): either way the player asked to stay.
    for (const bool copiedFirst : { false, true })
    {
        SCOPED_TRACE (copiedFirst ? "copied first" : "cancelled first");
        FakeStorages storages;
        storages.put (storages.local, "Flute.sf2", 100);
        OrnSoundFontCopyFlow flow (storages.context());
        Presented presented;
        ASSERT_TRUE (flow.start (1, presented.progress(), presented.finish()));

        if (copiedFirst)
        {
            auto job = std::move (storages.pending);
            storages.pending = [&flow, job]
            {
                // The worker has finished its files when the cancel comes in.
                EXPECT_TRUE (flow.cancel());
                job();
            };
        }
        else
        {
            // Cancelled while the job is still waiting, so the copy will find the flag already set
            // when it starts.
            EXPECT_TRUE (flow.cancel());
        }

        storages.finishCopy();
        // A cancelled copy still reports back, and exactly once, so a presenter waiting for the
        // end is not left hanging.
        ASSERT_EQ (presented.results.size(), 1u);
        EXPECT_EQ (presented.results[0].outcome, Outcome::cancelled);
        EXPECT_TRUE (storages.adopted.empty());
        EXPECT_FALSE (flow.isRunning());
        EXPECT_FALSE (flow.cancel()) << "nothing is left to cancel";
    }
}

TEST (SoundFontCopyFlow, OneCopyAtATimeAndNoneAfterTheFlowEnds)
{
    // Storages and presented live outside the inner block because the pending job and the finish
    // handler use them after the flow is gone.
    FakeStorages storages;
    storages.put (storages.local, "Flute.sf2", 100);
    Presented presented;
    {
        OrnSoundFontCopyFlow flow (storages.context());
        ASSERT_TRUE (flow.start (1, presented.progress(), presented.finish()));
        EXPECT_FALSE (flow.start (0, presented.progress(), presented.finish())) << "a second copy waits for the first";
        // The refused start must not reach the copier, or it would replace the job that is still
        // pending.
        EXPECT_EQ (storages.copies, 1);
    }

    // The page closed with the copy running: the copy is told to stop, the presenter still
    // hears the end (its alert must close), and the save location stays.
    storages.finishCopy();
    ASSERT_EQ (presented.results.size(), 1u);
    EXPECT_EQ (presented.results[0].outcome, Outcome::cancelled);
    EXPECT_TRUE (storages.adopted.empty());
    // The destroyed flow had set the cancel flag before the job ran, so the copy stopped without
    // writing the file.
    EXPECT_FALSE (storages.cloud.getChildFile ("SoundFonts/Flute.sf2").exists());

    // The earlier cancel must not carry over to a new flow on the same storages. Only the start is
    // checked; this copy stays pending and never runs.
    OrnSoundFontCopyFlow again (storages.context());
    EXPECT_TRUE (again.start (1, presented.progress(), presented.finish())) << "a new flow may copy";
}
