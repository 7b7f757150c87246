/*
 * Drives a SoundFont library with real font files and checks how it lists, loads, imports,
 * deletes, favourites, assigns and copies them. A test puts files in the watched folder, waits
 * until the folder scan knows them, sets an assignment and announces a program change; the load
 * then runs in the background. Its result arrives on the message thread, so tests must pump the
 * message loop before they look. They read the outcome from the load status (0 idle, 2 loaded, 3
 * missing), its text, and the model published to the player state.
 */
#include "LibraryTestSupport.h"

#include "TinyDisk.h"
#include "OrnCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace sflib;

namespace
{
// Holds a single preset, program 5 at index 0, so index 7 of this font serves as one beyond the
// end.
orktest::Bytes sineFont() { return buildSineSoundFont (44100, 100, 0); }        // "005 Sine Lead"
orktest::Bytes leadFont() { return orktest::buildSimpleSoundFont2(); }          // "003 Lead"

/** Every status text in the order the library shows them, until the condition holds. */
struct StatusRecorder
{
    // Starts from the serial the library has now, so a recorder made before programChanged()
    // catches "LOADING" and nothing older.
    explicit StatusRecorder (OrnSoundFontLibrary& l) : library (l), serial (l.getLoadStatusSerial()) {}

    // Adds the current text when the serial has moved since the last call. Two changes between
    // polls leave one entry, so exact counts are taken from the library's serial instead.
    void poll()
    {
        if (library.getLoadStatusSerial() != serial)
        {
            serial = library.getLoadStatusSerial();
            texts.add (library.getLoadStatusText());
        }
    }

    // Polls before it tests the status, so the text of the status waited for is already in the
    // list on return.
    bool runUntilStatus (int status, int timeoutMs = 10000)
    {
        return pumpUntil ([&] { poll(); return library.getLoadStatus() == status; }, timeoutMs);
    }

    // Held by reference: the recorder must not outlive the library.
    OrnSoundFontLibrary& library;
    int serial;
    // The same text can stand here twice, since an entry is made for a new serial and not for a
    // new text.
    juce::StringArray texts;
};
} // namespace

//==============================================================================
TEST (SoundFontLibrary, ConstructionMakesTheFolderAndStartsWatching)
{
    LibraryRig rig;
    EXPECT_TRUE (rig.folder().isDirectory());
    EXPECT_EQ (rig.folder().getParentDirectory(), OrnDataFolder::get());
    EXPECT_TRUE (rig.library->isTimerRunning());
    EXPECT_TRUE (rig.library->getSoundFontFiles().isEmpty());
    // No program has been announced yet, so the status is idle. With the same empty assignments,
    // programChanged() would give 3.
    EXPECT_EQ (rig.library->getLoadStatus(), 0);
    EXPECT_EQ (OrnSoundFontLibrary::getFavouritesFile().getFileName(), "SoundFontFavorites.json");
    EXPECT_EQ (OrnSoundFontLibrary::getLegacyAssignmentsFile().getFileName(), "UserPresets.soundfonts.json");
}

TEST (SoundFontLibrary, OnlyBareFileNamesReachTheLibraryFolder)
{
    LibraryRig rig;

    // A real SoundFont just outside the library folder: no assignment may reach it.
    OrnDataFolder::get().getChildFile ("outside.sf2").replaceWithData (sineFont().data(), sineFont().size());

    // With bare set, the name must resolve to a child of the library folder; otherwise it must
    // resolve to no file.
    struct Case { const char* name; bool bare; };
    // Leading dots alone do not refuse a name: "..sf2" passes while exactly "." and ".." fail.
    // Both kinds of slash, a drive colon and a line break are refused on every platform, so a
    // state saved on one system cannot point elsewhere on another.
    const Case cases[] = {
        { "Piano.sf2", true }, { "Piano 4.sf2", true }, { ".hidden.sf2", true }, { "..sf2", true },
        { "\xe3\x83\x94\xe3\x82\xa2\xe3\x83\x8e.sf2", true },
        { "", false }, { ".", false }, { "..", false }, { "../outside.sf2", false }, { "..\\outside.sf2", false },
        { "/etc/passwd", false }, { "sub/inner.sf2", false }, { "C:outside.sf2", false }, { "C:\\x.sf2", false },
        { "\\\\server\\share\\x.sf2", false }, { "line\nbreak.sf2", false }, { "SoundFonts/../../outside.sf2", false },
    };

    for (const auto& c : cases)
    {
        // The Japanese name is given as UTF-8 bytes, which a plain juce::String constructor does
        // not decode.
        const auto name = juce::String::fromUTF8 (c.name);
        EXPECT_EQ (OrnSoundFontLibrary::isBareFileName (name), c.bare) << c.name;

        // The bare names resolve although no such files exist here: resolving looks at the name
        // and not at the disk.
        const auto resolved = OrnSoundFontLibrary::resolveSoundFontFile (name);
        if (c.bare)
            EXPECT_EQ (resolved, rig.folder().getChildFile (name)) << c.name;
        else
            EXPECT_EQ (resolved, juce::File()) << c.name;
    }

    // Assignments from outside (state, banks, JSON) keep their text but load nothing.
    ASSERT_TRUE (rig.library->restoreAssignmentsWithEdit (R"({"programs":{"0":{"file":"../outside.sf2","preset":0}}})"));
    // The refused name ends as missing within this call, before the message loop runs.
    rig.library->programChanged();
    EXPECT_EQ (rig.library->getLoadStatus(), 3);
    EXPECT_EQ (rig.library->getLoadStatusText(), "MISSING");
    // Time for a job started by mistake to finish; the status and the model must still be the same
    // afterwards.
    pumpFor (200);
    EXPECT_EQ (rig.library->getLoadStatus(), 3);
    EXPECT_EQ (rig.library->getPlayerState().getPublishedModel(), nullptr);
    // The text is written out as it came in, so loading and saving a state does not alter it.
    EXPECT_TRUE (rig.library->assignmentsToJson().contains ("../outside.sf2"));
}

//==============================================================================
TEST (SoundFontLibrary, LoadingPublishesThePresetAndNamesIt)
{
    LibraryRig rig;
    rig.put ("Sine.sf2", sineFont());
    // The folder's rebuild is to know the file first: one that came in during the load below
    // would mark it missing and load it again, and the count would be off.
    ASSERT_TRUE (rig.waitForFiles ([] (const juce::StringArray& files) { return files.size() == 1; }));
    rig.library->setAssignment (0, "Sine.sf2", 0);

    // Made before the program change, as "LOADING" is set inside that call.
    StatusRecorder recorder (*rig.library);
    const int serial = rig.library->getLoadStatusSerial();
    rig.library->programChanged();
    // Read before any pumping, so the loading flag has to be raised by programChanged() itself.
    EXPECT_TRUE (rig.library->getPlayerState().isLoading());
    ASSERT_TRUE (recorder.runUntilStatus (2));

    // "LOADING", the preset's name once the file is parsed, and the name again when loaded.
    EXPECT_EQ (recorder.texts[0], "LOADING");
    EXPECT_EQ (rig.library->getLoadStatusText(), "005 Sine Lead");
    // Counted on the library's serial and not on recorder.texts, because one poll can cover two
    // changes.
    EXPECT_EQ (rig.library->getLoadStatusSerial() - serial, 3);
    EXPECT_FALSE (rig.library->getPlayerState().isLoading());
    const auto model = rig.library->getPlayerState().getPublishedModel();
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->getPresets()[0].name, "Sine Lead");
    EXPECT_NE (model->getSamples()[0].data, nullptr) << "published only with its samples loaded";

    // Away from SOUNDFONT: no status, the model stays published.
    rig.engine.setParameter (8, 0);
    // Takes effect in the call: the status is back at 0 on the next line with no waiting.
    rig.library->loadCurrentAssignment();
    EXPECT_EQ (rig.library->getLoadStatus(), 0);
    EXPECT_EQ (rig.library->getLoadStatusText(), "");
    // Compared by pointer, so a reload that gave an equal model would fail here.
    EXPECT_EQ (rig.library->getPlayerState().getPublishedModel(), model);
}

// A file that is not a font, one cut short, a preset index out of range and a file that is not
// there must look the same from outside: "LOADING", then "MISSING", and no model.
TEST (SoundFontLibrary, FailedLoadsEndAsMissing)
{
    struct Case { const char* name; orktest::Bytes bytes; int preset; bool presetNameShown; };
    auto truncated = sineFont();
    // The first half keeps the header, while the data it announces runs past the end of the file.
    truncated.resize (truncated.size() / 2);
    const Case cases[] = {
        { "garbage.sf2", orktest::Bytes (400, 0x5A), 0, false },
        { "truncated.sf2", truncated, 0, false },
        { "Sine.sf2", sineFont(), 7, false },            // beyond the file's presets
        { "absent.sf2", {}, 0, false },
    };

    for (const auto& c : cases)
    {
        LibraryRig rig;
        // Empty bytes stand for no file at all, and not for a file of zero length.
        if (! c.bytes.empty())
            rig.put (c.name, c.bytes);
        rig.library->setAssignment (0, c.name, c.preset);
        // For the absent file this waits for a count of 0, which an empty folder meets from the
        // start.
        ASSERT_TRUE (rig.waitForFiles ([&] (const juce::StringArray& f) { return f.size() == (c.bytes.empty() ? 0 : 1); }));
        // Lets a folder change that is still on its way settle, so that it adds no status to the
        // ones recorded below.
        pumpFor (150);

        StatusRecorder recorder (*rig.library);
        rig.library->programChanged();
        ASSERT_TRUE (recorder.runUntilStatus (3)) << c.name;
        // The exact list also shows that the preset's name is not given too early: Sine.sf2
        // parses, but with index 7 no name may appear between the two texts.
        EXPECT_EQ (recorder.texts, juce::StringArray ({ "LOADING", "MISSING" })) << c.name;
        EXPECT_EQ (rig.library->getPlayerState().getPublishedModel(), nullptr);
        EXPECT_FALSE (rig.library->getPlayerState().isLoading());
    }

    // No file assigned: missing at once, without a job.
    LibraryRig rig;
    // With nothing assigned there is nothing to wait for, so the result is read straight after the
    // call.
    rig.library->programChanged();
    EXPECT_EQ (rig.library->getLoadStatus(), 3);
    EXPECT_EQ (rig.library->getLoadStatusText(), "MISSING");
}

TEST (SoundFontLibrary, OnlyTheNewestLoadIsInstalled)
{
    LibraryRig rig;
    rig.putCopyOf (fluidFont, "Big.sf2");     // slow to parse: its load is still running
    rig.put ("Sine.sf2", sineFont());
    rig.library->setAssignment (1, "Big.sf2", 0);
    rig.library->setAssignment (2, "Sine.sf2", 0);

    // Two quick program changes: the first job may finish, but it is never installed.
    rig.engine.setCurrentProgramIndex (1);
    // The message loop does not run between the two program changes, so the first result cannot be
    // delivered before the second request is made.
    rig.library->programChanged();
    rig.engine.setCurrentProgramIndex (2);
    rig.library->programChanged();
    ASSERT_TRUE (rig.waitForStatus (2));
    // Long enough for the big file's load to end and hand in its outdated result. Without this
    // wait the checks below could pass before the late result arrives.
    pumpFor (1500);
    EXPECT_EQ (rig.library->getLoadStatusText(), "005 Sine Lead");
    ASSERT_NE (rig.library->getPlayerState().getPublishedModel(), nullptr);
    EXPECT_EQ (rig.library->getPlayerState().getPublishedModel()->getPresets()[0].name, "Sine Lead");

    // A program without a file while a load runs: the running load is not installed later.
    rig.library->setAssignment (1, "Big.sf2", 1);
    rig.engine.setCurrentProgramIndex (1);
    rig.library->programChanged();
    rig.engine.setCurrentProgramIndex (3);
    // Program 3 has no assignment, so no new load takes the place of the running one; the request
    // alone has to make that load outdated.
    rig.library->programChanged();
    EXPECT_EQ (rig.library->getLoadStatus(), 3);
    pumpFor (1500);
    EXPECT_EQ (rig.library->getLoadStatus(), 3);
    // The sine model published earlier is gone as well: a missing file withdraws what was there
    // before.
    EXPECT_EQ (rig.library->getPlayerState().getPublishedModel(), nullptr);
}

TEST (SoundFontLibrary, RequestsFromOtherThreadsRunOnTheMessageThread)
{
    LibraryRig rig;
    rig.put ("Sine.sf2", sineFont());
    rig.library->setAssignment (4, "Sine.sf2", 0);
    rig.engine.setCurrentProgramIndex (4);

    std::thread audio ([&] { rig.library->requestProgramChanged(); });
    // After the join the request has been made in full, yet the message loop has not run, so both
    // values below must still be untouched.
    audio.join();
    EXPECT_EQ (rig.library->getLoadStatus(), 0) << "nothing happens on the calling thread";
    // A program of -1 means that no program change has been taken up yet.
    EXPECT_EQ (rig.library->getEditSelection().program, -1);

    // Pumping is what lets the queued request run and its load deliver.
    ASSERT_TRUE (rig.waitForStatus (2));
    EXPECT_EQ (rig.library->getEditSelection().program, 4);

    rig.engine.setParameter (8, 0);
    std::thread automation ([&] { rig.library->requestLoadCurrentAssignment(); });
    automation.join();
    // The same order for the other request: the old status stands until the message loop runs, and
    // then goes to 0.
    EXPECT_EQ (rig.library->getLoadStatus(), 2);
    ASSERT_TRUE (rig.waitForStatus (0));
}

TEST (SoundFontLibrary, PresetDisplayNames)
{
    struct Case { int program; const char* name; int index; const char* text; };
    // The program is padded to three digits and the name is trimmed. A name that is empty after
    // trimming is replaced by the index: program 12 with three blanks at index 7 gives "012 Preset
    // 7".
    const Case cases[] = {
        { 5, "  Flute ", 0, "005 Flute" },
        { 0, "", 3, "000 Preset 3" },
        { 12, "   ", 7, "012 Preset 7" },
        { 127, "Gunshot", 1, "127 Gunshot" },
    };

    for (const auto& c : cases)
    {
        ork::SoundFont::Preset preset;
        preset.program = c.program;
        preset.name = c.name;
        EXPECT_EQ (OrnSoundFontLibrary::makePresetDisplayName (preset, c.index), c.text);
    }
}

TEST (SoundFontLibrary, ListingDeliversTheReadableFilesOnly)
{
    LibraryRig rig;
    const auto good = rig.put ("Sine.sf2", sineFont());
    const auto bad = rig.put ("bad.sf2", orktest::Bytes (100, 0x11));
    // A placeholder of this form stands for Strings.dls, which is not on the disk yet. It counts
    // as one of the three files awaited below.
    rig.put (".Strings.dls.icloud", orktest::Bytes (20, 0));
    ASSERT_TRUE (rig.waitForFiles ([] (const juce::StringArray& f) { return f.size() == 3; }));

    bool delivered = false;
    juce::Array<OrnSoundFontLibrary::PresetInfo> presets;
    juce::StringArray paths;
    // The unreadable file goes first, so the test fails if the listing stops at the first error.
    paths.add (bad.getFullPathName());
    paths.add (good.getFullPathName());
    // Nothing exists at this path, as the folder holds just the placeholder.
    paths.add (rig.folder().getChildFile ("Strings.dls").getFullPathName());
    // The callback writes to locals by reference, so the test must not leave this scope while the
    // listing can still deliver. The flag is set after the presets are stored.
    rig.library->listPresetsAsync (paths,
                                   [&] (juce::Array<OrnSoundFontLibrary::PresetInfo> p) { presets = p; delivered = true; });
    ASSERT_TRUE (pumpUntil ([&] { return delivered; }));
    // Three paths give one preset: the two that cannot be read add nothing, and no error is
    // delivered for them.
    ASSERT_EQ (presets.size(), 1);
    EXPECT_EQ (presets[0].displayName, "005 Sine Lead");
    EXPECT_EQ (presets[0].fileName, "Sine.sf2");
    EXPECT_EQ (presets[0].program, 5);
    EXPECT_EQ (presets[0].index, 0);

    // A real file's presets, as many as the file holds.
    const auto gm = OrnSoundFontLibrary::listPresetsForFile (timidityFont);
    // The count belongs to this particular font file and has to change if the file is replaced.
    EXPECT_EQ (gm.size(), 136);
    EXPECT_EQ (gm[0].fileName, "TimGM6mb.sf2");
}

//==============================================================================
TEST (SoundFontLibrary, FolderListsFilesAndPlaceholders)
{
    LibraryRig rig;
    rig.put ("b.sf2", sineFont());
    rig.put ("A.sf2", sineFont());
    rig.put ("c.dls", sineFont());
    rig.put ("Piano.sf2", sineFont());
    // A placeholder beside the real file of the same name must not give a second entry.
    rig.put (".Piano.sf2.icloud", orktest::Bytes (10, 0));
    rig.put (".Strings.dls.icloud", orktest::Bytes (10, 0));
    rig.put ("notes.txt", orktest::Bytes (10, 0));
    // A folder with a SoundFont's extension is not a file and stays out of the list.
    rig.folder().getChildFile ("inner.sf2").createDirectory();

    // Eight entries lead to five names: notes.txt has the wrong extension, inner.sf2 is a folder,
    // and Piano's placeholder falls together with Piano.sf2.
    ASSERT_TRUE (rig.waitForFiles ([] (const juce::StringArray& f) { return f.size() == 5; }));
    juce::StringArray names;
    for (const auto& p : rig.library->getSoundFontFiles())
        names.add (juce::File (p).getFileName());

    // Sorted without regard to case; by character code, "Piano.sf2" would come before "b.sf2". The
    // placeholder is listed under the name the file will have.
    EXPECT_EQ (names, juce::StringArray ({ "A.sf2", "b.sf2", "c.dls", "Piano.sf2", "Strings.dls" }));
    // Piano.sf2 is missing from this list because the file itself is there.
    EXPECT_EQ (rig.library->getPlaceholderNames(), juce::StringArray ("Strings.dls"));
    EXPECT_FALSE (rig.library->isFileAvailable ("Strings.dls"));
    EXPECT_TRUE (rig.library->isFileAvailable ("Piano.sf2"));
    // Between the leading dot and the suffix there has to be a name. Here nothing is left, so
    // there is no target.
    EXPECT_EQ (OrnSoundFontLibrary::placeholderTarget (".icloud"), "");

    // The same files again: the screens are not told.
    const int serial = rig.library->getFileListSerial();
    // The serial tells screens to redraw, so a scan that finds the same files must leave it alone.
    rig.library->rescan();
    pumpFor (400);
    EXPECT_EQ (rig.library->getFileListSerial(), serial);

    // A download asked for ends when its placeholder goes.
    rig.library->requestDownload (rig.folder().getChildFile ("Strings.dls"));
    // The name is marked as downloading at once, before anything has changed in the folder.
    EXPECT_TRUE (rig.library->isDownloading ("Strings.dls"));
    rig.folder().getChildFile (".Strings.dls.icloud").deleteFile();
    rig.put ("Strings.dls", sineFont());
    // Waits on the placeholders because the file count is no help: Strings.dls is one of the five
    // names both before and after.
    ASSERT_TRUE (rig.waitForFiles ([&] (const juce::StringArray&) { return rig.library->getPlaceholderNames().isEmpty(); }));
    EXPECT_FALSE (rig.library->isDownloading ("Strings.dls"));
    EXPECT_GT (rig.library->getFileListSerial(), serial);
}

TEST (SoundFontLibrary, AssignedFileGoingAndComingBack)
{
    LibraryRig rig;
    const auto file = rig.put ("Sine.sf2", sineFont());
    rig.library->setAssignment (0, "Sine.sf2", 0);
    ASSERT_TRUE (rig.waitForFiles ([] (const juce::StringArray& f) { return f.size() == 1; }));
    rig.library->programChanged();
    ASSERT_TRUE (rig.waitForStatus (2));

    // No program change follows; the folder scan alone has to notice that the assigned file is
    // gone.
    file.deleteFile();
    ASSERT_TRUE (rig.waitForFiles ([] (const juce::StringArray& f) { return f.isEmpty(); }));
    // Read as soon as the list is empty, so the scan that drops the file must also mark the
    // assignment as missing.
    EXPECT_EQ (rig.library->getLoadStatus(), 3);
    EXPECT_EQ (rig.library->getLoadStatusText(), "MISSING");
    EXPECT_EQ (rig.library->getPlayerState().getPublishedModel(), nullptr);

    rig.put ("Sine.sf2", sineFont());
    ASSERT_TRUE (rig.waitForFiles ([] (const juce::StringArray& f) { return f.size() == 1; }));
    // The assignment outlived the file, so the same name coming back starts a load without a new
    // request.
    ASSERT_TRUE (rig.waitForStatus (2));
    EXPECT_EQ (rig.library->getLoadStatusText(), "005 Sine Lead");
}

//==============================================================================
TEST (SoundFontLibrary, ImportNamesCopiesAndRefuses)
{
    LibraryRig rig;
    const auto outside = orktest::getTestFolder().getChildFile (juce::Uuid().toString());
    outside.createDirectory();
    const auto piano = outside.getChildFile ("Piano.sf2");
    piano.replaceWithData (sineFont().data(), sineFont().size());

    // The plain name and the numbers 2 and 3 are taken, so the import below has to try each in
    // turn and end at "Piano 4.sf2".
    for (const auto* name : { "Piano.sf2", "Piano 2.sf2", "Piano 3.sf2" })
        rig.put (name, leadFont());

    EXPECT_TRUE (rig.library->importFile (piano, false).wasOk());
    EXPECT_TRUE (rig.folder().getChildFile ("Piano 4.sf2").existsAsFile());
    EXPECT_TRUE (piano.existsAsFile()) << "copied, not moved";

    // Already in the folder: accepted as it is.
    const auto inside = rig.folder().getChildFile ("Piano 2.sf2");
    EXPECT_TRUE (rig.library->importFile (inside, false).wasOk());
    // This is the name the file would get if it were copied onto its own folder as a newcomer.
    EXPECT_FALSE (rig.folder().getChildFile ("Piano 2 2.sf2").exists());

    // The extension is matched without regard to case, and the name is kept as written.
    const auto upper = outside.getChildFile ("Bank.SF2");
    upper.replaceWithData (sineFont().data(), sineFont().size());
    EXPECT_TRUE (rig.library->importFile (upper, false).wasOk());
    EXPECT_TRUE (rig.folder().getChildFile ("Bank.SF2").existsAsFile());

    struct Refusal { juce::String name; orktest::Bytes bytes; juce::String message; };
    // The first two hold a font that would load, so their refusal rests on the name alone. The
    // third has a good name, and its content is what fails.
    const Refusal refusals[] = {
        { "NoDot", sineFont(), "Not a SoundFont 2 or DLS file" },
        { "tone.wav", sineFont(), "Not a SoundFont 2 or DLS file" },
        { "empty.sf2", orktest::buildSoundFont2 ({}, {}, {}, {}), "No presets found" },
    };

    for (const auto& r : refusals)
    {
        const auto f = outside.getChildFile (r.name);
        f.replaceWithData (r.bytes.data(), r.bytes.size());
        const auto result = rig.library->importFile (f, false);
        EXPECT_TRUE (result.failed()) << r.name;
        if (r.name != "empty.sf2")
            EXPECT_EQ (result.getErrorMessage(), r.message) << r.name;
        else
            EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        // A refused file must leave nothing behind, even if its content was looked at before the
        // refusal.
        EXPECT_FALSE (rig.folder().getChildFile (r.name).exists()) << r.name;
    }

    // Import by file and import by URL have to give the same reason for a file that is not there.
    EXPECT_EQ (rig.library->importFile (outside.getChildFile ("gone.sf2"), false).getErrorMessage(), "File does not exist");
    EXPECT_EQ (rig.library->importFromUrl (juce::URL (outside.getChildFile ("gone.sf2"))).getErrorMessage(), "File does not exist");
    outside.deleteRecursively();
}

TEST (SoundFontLibrary, ImportJobsReportOnTheMessageThreadAndNewerOnesDropQueuedOnes)
{
    const auto outside = orktest::getTestFolder().getChildFile (juce::Uuid().toString());
    outside.createDirectory();
    const auto big = outside.getChildFile ("Big.sf2");
    juce::File (fluidFont).copyFileTo (big);
    const auto small1 = outside.getChildFile ("One.sf2");
    const auto small2 = outside.getChildFile ("Two.sf2");
    small1.replaceWithData (sineFont().data(), sineFont().size());
    small2.replaceWithData (sineFont().data(), sineFont().size());

    {
        LibraryRig rig;
        juce::StringArray finished;
        rig.library->importAsync (juce::URL (big), [&] (juce::Result r) { finished.add ("big " + juce::String (r.wasOk() ? "ok" : r.getErrorMessage())); });
        // Sleeps and does not pump: the worker gets time to start the big import, while no result
        // is delivered yet. If the big one were still queued, the next request would drop it too.
        juce::Thread::sleep (50);   // the big import is running
        rig.library->importAsync (juce::URL (small1), [&] (juce::Result) { finished.add ("one"); });
        // Drops "One.sf2", which is queued behind the big import and has not begun. A dropped job
        // does not call back, so the list ends with two entries and not three.
        rig.library->importAsync (juce::URL (small2), [&] (juce::Result r) { finished.add ("two " + juce::String (r.wasOk() ? "ok" : "")); });

        ASSERT_TRUE (pumpUntil ([&] { return finished.contains ("two ok"); }, 20000));
        // Extra time in which a late "one" would still show up.
        pumpFor (100);
        EXPECT_EQ (finished, juce::StringArray ({ "big ok", "two ok" }));
        EXPECT_FALSE (rig.folder().getChildFile ("One.sf2").exists());
    }

    // A library that goes before the result arrives never calls back.
    {
        // Declared outside the rig's scope, so that the variable still exists should a late
        // callback write to it.
        bool called = false;
        {
            LibraryRig rig;
            // The message loop does not run before the rig is destroyed, so the result cannot have
            // been delivered in time.
            rig.library->importAsync (juce::URL (small1), [&] (juce::Result) { called = true; });
        }
        pumpFor (300);
        EXPECT_FALSE (called);
    }

    outside.deleteRecursively();
}

TEST (SoundFontLibrary, DeleteForgetsFavouritesAndRescans)
{
    LibraryRig rig;
    const auto file = rig.put ("Sine.sf2", sineFont());
    rig.put ("Other.sf2", sineFont());
    EXPECT_TRUE (rig.library->toggleFavourite ("Sine.sf2", 0).wasOk());
    EXPECT_TRUE (rig.library->toggleFavourite ("Other.sf2", 0).wasOk());
    // The font has no preset 4: a favourite is a file name and a number, and toggling does not
    // check them against the file.
    EXPECT_TRUE (rig.library->toggleFavourite ("Sine.sf2", 4).wasOk());
    ASSERT_TRUE (rig.waitForFiles ([] (const juce::StringArray& f) { return f.size() == 2; }));

    EXPECT_TRUE (rig.library->deleteSoundFont (file).wasOk());
    EXPECT_FALSE (file.exists());
    // Deleting goes by file name, so both entries for Sine.sf2 go and three favourites become one.
    ASSERT_EQ (rig.library->getFavourites().size(), 1);
    EXPECT_EQ (rig.library->getFavourites()[0].file, "Other.sf2");
    // The shortened list must also be on disk, or the deleted file's favourites would come back at
    // the next load.
    EXPECT_FALSE (OrnSoundFontLibrary::getFavouritesFile().loadFileAsString().contains ("Sine.sf2"));
    // The file list follows with a scan, later than the favourites, and therefore has to be waited
    // for.
    ASSERT_TRUE (pumpUntil ([&] { return rig.library->getSoundFontFiles().size() == 1; }));

    EXPECT_EQ (rig.library->deleteSoundFont (file).getErrorMessage(), "SoundFont not found");
}

//==============================================================================
TEST (SoundFontLibrary, FavouritesFileFormatAndToggling)
{
    LibraryRig rig;
    const auto file = OrnSoundFontLibrary::getFavouritesFile();

    // An empty name counts as success, so callers get no error for a program without a file.
    EXPECT_TRUE (rig.library->toggleFavourite ("", 3).wasOk());
    EXPECT_FALSE (file.exists()) << "an empty name writes nothing";

    EXPECT_TRUE (rig.library->toggleFavourite ("Piano.sf2", 0).wasOk());
    EXPECT_TRUE (rig.library->toggleFavourite ("Piano.sf2", 2).wasOk());
    EXPECT_TRUE (rig.library->isFavourite ("Piano.sf2", 2));
    EXPECT_FALSE (rig.library->isFavourite ("Piano.sf2", 1));
    // The exact text is the format other instances read: CRLF line ends, two spaces per level,
    // entries in the order they were added, and no line end after the last brace.
    EXPECT_EQ (file.loadFileAsString(),
               "{\r\n  \"version\": 1,\r\n  \"favorites\": [\r\n    {\r\n      \"file\": \"Piano.sf2\",\r\n      \"preset\": 0\r\n    },\r\n"
               "    {\r\n      \"file\": \"Piano.sf2\",\r\n      \"preset\": 2\r\n    }\r\n  ]\r\n}");

    const auto before = file.loadFileAsString();
    EXPECT_TRUE (rig.library->toggleFavourite ("Piano.sf2", 5).wasOk());
    // The second toggle takes out preset 5 alone; the other two entries for the same file keep
    // their places, so the text is identical again.
    EXPECT_TRUE (rig.library->toggleFavourite ("Piano.sf2", 5).wasOk());
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (rig.library->getFavourites().size(), 2);
}

TEST (SoundFontLibrary, FavouritesReadBackAndReloadFromOutside)
{
    LibraryRig rig;
    const auto file = OrnSoundFontLibrary::getFavouritesFile();
    EXPECT_TRUE (rig.library->toggleFavourite ("Keep.sf2", 1).wasOk());

    struct Case { const char* text; int count; };
    // Text that cannot be read keeps the one favourite in memory, while valid JSON without a list
    // empties it. In the last case, four entries give two: the one with an empty name and the bare
    // number are dropped, and A.sf2 without a preset gets preset 0.
    const Case cases[] = {
        { "", 1 },                                                   // empty: kept
        { "{ broken", 1 },                                           // not JSON: kept
        { "null", 0 },
        { "{\"version\": 1}", 0 },
        { "{\"favorites\": [{\"file\": \"\", \"preset\": 1}, {\"file\": \"A.sf2\"}, {\"file\": \"B.sf2\", \"preset\": 3}, 7]}", 2 },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (rig.library->toggleFavourite ("Keep.sf2", 1).wasOk());
        // The toggle above removes the favourite if the last case had kept it. A second toggle
        // then puts it back, so each case starts with exactly this one entry.
        if (! rig.library->isFavourite ("Keep.sf2", 1))
        {
            EXPECT_TRUE (rig.library->toggleFavourite ("Keep.sf2", 1).wasOk());
        }
        ASSERT_EQ (rig.library->getFavourites().size(), 1);

        file.replaceWithText (c.text);
        // Called directly, so the result does not depend on when the timer next looks at the file.
        rig.library->loadFavourites();
        EXPECT_EQ (rig.library->getFavourites().size(), c.count) << c.text;
    }

    // Still the list from the last case of the table; these checks depend on it staying last.
    EXPECT_EQ (rig.library->getFavourites()[0].file, "A.sf2");
    EXPECT_EQ (rig.library->getFavourites()[0].preset, 0);
    EXPECT_EQ (rig.library->getFavourites()[1].preset, 3);

    // Our own save is not read back by the timer; a change from outside is, within a second.
    EXPECT_TRUE (rig.library->toggleFavourite ("Mine.sf2", 0).wasOk());
    // Taken after the save, which may itself have moved the serial.
    const int serial = rig.library->getFileListSerial();
    // Longer than the one second between two looks at the file, so the timer has had its chance to
    // read our own save back.
    pumpFor (1300);
    EXPECT_EQ (rig.library->getFileListSerial(), serial);

    file.replaceWithText ("{\"favorites\": [{\"file\": \"Outside.sf2\", \"preset\": 9}]}");
    // Moved three seconds ahead so that the time surely differs from that of our own save, even
    // where two quick writes would get the same one.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (3));
    ASSERT_TRUE (pumpUntil ([&] { return rig.library->isFavourite ("Outside.sf2", 9); }, 2500));
    EXPECT_GT (rig.library->getFileListSerial(), serial);
}

TEST (SoundFontLibrary, DamagedListFilesAreSetAsideForTheUser)
{
    // In the first case the byte CC opens a two-byte UTF-8 character, but a dot follows. In the
    // second it trails JSON that is otherwise complete. The third opens 100000 arrays and closes
    // none, which a parser must refuse without running out of stack.
    const std::string cases[] = { "{\"favorites\": [{\"file\": \"A\xCC.sf2\"}]}", "{\"programs\": {}}\xCC",
                                  std::string (100000, '[') };

    for (const auto& bytes : cases)
    {
        // Cut to 40 characters, or a failure would print all 100000 brackets.
        SCOPED_TRACE (bytes.substr (0, 40));
        LibraryRig rig;
        EXPECT_TRUE (rig.library->toggleFavourite ("Keep.sf2", 1).wasOk());

        const auto favourites = OrnSoundFontLibrary::getFavouritesFile();
        // Written as raw bytes, because writing it as text could change the invalid byte.
        ASSERT_TRUE (favourites.replaceWithData (bytes.data(), bytes.size()));
        rig.library->loadFavourites();
        // The list in memory outlives the damaged file, as it does for the unreadable text in the
        // test above.
        EXPECT_TRUE (rig.library->isFavourite ("Keep.sf2", 1));
        EXPECT_FALSE (favourites.exists());
        // The size shows that the file was set aside whole, so that its owner can still recover
        // what is in it.
        EXPECT_EQ (favourites.getSiblingFile ("SoundFontFavorites.json.damaged").getSize(), (juce::int64) bytes.size());

        const auto legacy = OrnSoundFontLibrary::getLegacyAssignmentsFile();
        ASSERT_TRUE (legacy.replaceWithData (bytes.data(), bytes.size()));
        rig.library->loadLegacyAssignments();
        // Assignments have no earlier content to fall back on here, so the damaged file leaves
        // them empty.
        EXPECT_TRUE (rig.library->getAssignments().empty());
        EXPECT_FALSE (legacy.exists());
        EXPECT_EQ (legacy.getSiblingFile ("UserPresets.soundfonts.json.damaged").getSize(), (juce::int64) bytes.size());

        // Both copies are removed so that the next case cannot pass on what an earlier one left
        // behind.
        favourites.getSiblingFile ("SoundFontFavorites.json.damaged").deleteFile();
        legacy.getSiblingFile ("UserPresets.soundfonts.json.damaged").deleteFile();
    }
}

TEST (SoundFontLibrary, FavouritesFileIsReplacedOnlyByAGoodCopy)
{
    LibraryRig rig;
    const auto file = OrnSoundFontLibrary::getFavouritesFile();

    // The target cannot be replaced (a folder stands in its place): the save says so, and what
    // was there stays. The star goes back to what the file holds, and the alert's text names
    // the file.
    file.createDirectory();
    // With something inside, the folder cannot be removed as an empty one to make way for the new
    // file.
    file.getChildFile ("keep").replaceWithText ("x");
    const auto toggled = rig.library->toggleFavourite ("Piano.sf2", 0);
    EXPECT_TRUE (toggled.failed());
    // Just the start is compared, since the reason after the colon comes from the failed save and
    // can differ.
    EXPECT_TRUE (toggled.getErrorMessage().startsWith ("The favourites could not be saved in \"SoundFontFavorites.json\": ")) << toggled.getErrorMessage();
    EXPECT_FALSE (rig.library->isFavourite ("Piano.sf2", 0));
    // The plain save reports the failure too, by its return value and without a text.
    EXPECT_FALSE (rig.library->saveFavourites());
    EXPECT_TRUE (file.getChildFile ("keep").existsAsFile());

    // No temporary copies are left beside it.
    file.deleteRecursively();
    EXPECT_TRUE (rig.library->saveFavourites());
    // The pattern also matches names with something before or after the file's own, so a count of
    // 1 leaves room for the favourites file and for no leftover copy.
    EXPECT_EQ (OrnDataFolder::get().findChildFiles (juce::File::findFiles, false, "*SoundFontFavorites*").size(), 1);
}

//==============================================================================
TEST (SoundFontLibrary, AssignmentsJson)
{
    LibraryRig rig;
    EXPECT_EQ (rig.library->assignmentsToJson(), "{\r\n  \"version\": 1,\r\n  \"programs\": {\r\n  }\r\n}");

    // Set out of order on purpose. The output goes by number: 0, 64, 122; sorted as text, "122"
    // would come before "64".
    rig.library->setAssignment (122, "C.sf2", 1);
    rig.library->setAssignment (0, "A.sf2", 0);
    rig.library->setAssignment (64, juce::String::fromUTF8 ("B \xc3\xa9.sf2"), 3);
    // An assignment with an empty file name makes no entry, so program 7 does not appear below.
    rig.library->setAssignment (7, "", 2);
    EXPECT_EQ (rig.library->assignmentsToJson(),
               juce::String::fromUTF8 ("{\r\n  \"version\": 1,\r\n  \"programs\": {\r\n"
                                       "    \"0\": {\r\n      \"file\": \"A.sf2\",\r\n      \"preset\": 0\r\n    },\r\n"
                                       "    \"64\": {\r\n      \"file\": \"B \xc3\xa9.sf2\",\r\n      \"preset\": 3\r\n    },\r\n"
                                       "    \"122\": {\r\n      \"file\": \"C.sf2\",\r\n      \"preset\": 1\r\n    }\r\n  }\r\n}"));

    juce::var value;
    // Five entries give three. "200" is kept although it is above 127, "abc" reads as program 0,
    // the text "5" as preset 5, and 2.7 is cut to 2. The empty file name and the bare number 17
    // are dropped.
    ASSERT_TRUE (juce::JSON::parse (R"({"version": 1, "programs": {"200": {"file": "X.sf2", "preset": 1},
        "abc": {"file": "Y.sf2", "preset": "5"}, "3": {"file": "", "preset": 1}, "4": 17, "9": {"file": "Z.sf2", "preset": 2.7}}})", value).wasOk());
    // Restoring replaces the whole map: programs 64 and 122 from above are gone afterwards.
    rig.library->restoreAssignments (value);
    const auto map = rig.library->getAssignments();
    ASSERT_EQ (map.size(), 3u);
    EXPECT_EQ (map.at (200), (SoundFontAssignment { "X.sf2", 1 }));
    EXPECT_EQ (map.at (0), (SoundFontAssignment { "Y.sf2", 5 }));
    EXPECT_EQ (map.at (9), (SoundFontAssignment { "Z.sf2", 2 }));
    EXPECT_TRUE (rig.library->assignmentsToJson().contains ("\"200\""));

    // A value of the wrong kind clears the map. That differs from restoreAssignmentsWithEdit(),
    // which leaves everything alone when its text is not JSON.
    rig.library->restoreAssignments (juce::var ("not an object"));
    EXPECT_TRUE (rig.library->getAssignments().empty());
}

TEST (SoundFontLibrary, EditSelectionFollowsProgramsAndTravelsInTheState)
{
    LibraryRig rig;
    rig.library->setAssignment (3, "Three.sf2", 1);
    rig.engine.setCurrentProgramIndex (4);
    rig.library->programChanged();

    // Program 3 with an entry, program 4 without: swapping moves the entry to the current one.
    rig.library->swapAssignments (3, 4);
    // The entry is removed from program 3 and not left there empty.
    EXPECT_EQ (rig.library->getAssignments().count (3), 0u);
    EXPECT_EQ (rig.library->getAssignment (4), (SoundFontAssignment { "Three.sf2", 1 }));
    // The swap touches the current program, so the edit selection has to follow at once, without
    // another programChanged().
    EXPECT_EQ (rig.library->getEditSelection().assignment, (SoundFontAssignment { "Three.sf2", 1 }));

    // The user picks another preset: modified until it is stored.
    rig.library->selectForCurrentProgram ("Pick.sf2", 6);
    auto edit = rig.library->getEditSelection();
    EXPECT_TRUE (edit.modified);
    // Taken before the pick is stored: program 4 still has Three.sf2 preset 1 in the map, while
    // the edit block carries Pick.sf2 preset 6.
    const auto state = rig.library->assignmentsWithEditToJson();
    // The form with the edit block is version 2; assignmentsToJson() writes version 1.
    EXPECT_TRUE (state.startsWith ("{\r\n  \"version\": 2,"));
    EXPECT_TRUE (state.contains ("\"edit\": {\r\n    \"program\": 4,\r\n    \"file\": \"Pick.sf2\",\r\n    \"preset\": 6\r\n  }\r\n}"));

    rig.library->programStored (4, 4);
    EXPECT_EQ (rig.library->getAssignments().at (4), (SoundFontAssignment { "Pick.sf2", 6 }));
    // Once stored, the pick and the map agree, so there is nothing left to mark.
    EXPECT_FALSE (rig.library->getEditSelection().modified);

    // Restoring the state brings the edit selection back with its mark.
    rig.library->clearAssignments();
    ASSERT_TRUE (rig.library->restoreAssignmentsWithEdit (state));
    edit = rig.library->getEditSelection();
    EXPECT_EQ (edit.program, 4);
    EXPECT_TRUE (edit.active);
    EXPECT_TRUE (edit.modified);
    // For the program being edited, the active edit selection is returned before the stored entry,
    // which in this state is Three.sf2.
    EXPECT_EQ (rig.library->getAssignment (4), (SoundFontAssignment { "Pick.sf2", 6 }));

    // Text that is not JSON changes nothing.
    EXPECT_FALSE (rig.library->restoreAssignmentsWithEdit ("{ nope"));
    EXPECT_FALSE (rig.library->restoreAssignmentsWithEdit (""));
    EXPECT_EQ (rig.library->getEditSelection().program, 4);

    // After a plain restore the stored assignment counts until the program changes.
    juce::var v;
    juce::JSON::parse (R"({"programs": {"4": {"file": "Stored.sf2", "preset": 2}}})", v);
    rig.library->restoreAssignments (v);
    // Without an edit block the old pick must not hide the restored entry, so the selection is
    // switched off.
    EXPECT_FALSE (rig.library->getEditSelection().active);
    EXPECT_EQ (rig.library->getAssignment (4).file, "Stored.sf2");
}

TEST (SoundFontLibrary, LegacyAssignmentsFile)
{
    struct Case { const char* text; size_t count; };
    const Case cases[] = {
        { "", 0 },
        { "{}", 0 },                                   // 2 bytes, read all the same
        { "  {\"programs\": {\"5\": {\"file\": \"L.sf2\", \"preset\": 1}}}  ", 1 },
        { "[1, 2]", 0 },
        { "garbage", 0 },
    };

    for (const auto& c : cases)
    {
        LibraryRig rig;
        // An assignment made earlier shows whether loading replaces the map or adds to it.
        rig.library->setAssignment (9, "Old.sf2", 0);
        OrnSoundFontLibrary::getLegacyAssignmentsFile().replaceWithText (c.text);
        rig.library->loadLegacyAssignments();
        // Unlike the favourites, text that is empty or cannot be read leaves no assignment, so
        // Old.sf2 is gone in every case.
        EXPECT_EQ (rig.library->getAssignments().size(), c.count) << c.text;
        EXPECT_EQ (rig.library->getEditSelection().program, -1);
    }

    LibraryRig rig;
    rig.library->setAssignment (9, "Old.sf2", 0);
    rig.library->loadLegacyAssignments();
    EXPECT_TRUE (rig.library->getAssignments().empty()) << "a missing file leaves no assignment";
}

//==============================================================================
TEST (SoundFontLibrary, StorageCopyOnThisPlatform)
{
    LibraryRig rig;

    // Direction 0 copies to the cloud folder and 1 copies from it. With that folder missing, the
    // message names the destination or the source in turn.
    for (const int direction : { 0, 1 })
    {
        // A second copy asked for at once either finds the first running or runs after it; the
        // first always ends with the missing cloud folder.
        OrnSoundFontLibrary::CancelFlag cancel, second;
        juce::StringArray results;
        std::vector<double> progress;
        // The flag is passed in null and filled by the call, so the caller can cancel from then
        // on.
        rig.library->copyStorage (direction, "{}", cancel, [&] (double f) { progress.push_back (f); },
                                  [&] (juce::Result r) { results.add (r.getErrorMessage()); });
        ASSERT_NE (cancel, nullptr) << "a flag is made for the caller";
        // Asked for without pumping in between, so the first copy may still be at work.
        rig.library->copyStorage (direction, "{}", second, nullptr, [&] (juce::Result r) { results.add (r.getErrorMessage()); });

        // Both requests must answer, the refused one included; otherwise a caller would wait
        // forever.
        ASSERT_TRUE (pumpUntil ([&] { return results.size() == 2; }));
        const juce::String expected = direction == 0 ? "The destination storage is not available" : "The source storage is not available";
        EXPECT_TRUE (results.contains (expected));
        for (const auto& r : results)
            EXPECT_TRUE (r == expected || r == "A SoundFont storage copy is already in progress") << r;
        // The missing folder is found before any file is counted or copied, so not even a report
        // of 0 is made.
        EXPECT_TRUE (progress.empty());
        EXPECT_FALSE (rig.library->isStorageCopyBusy());
    }

    // Destroying the library with a copy just started delivers nothing afterwards.
    bool called = false;
    {
        LibraryRig other;
        OrnSoundFontLibrary::CancelFlag cancel;
        other.library->copyStorage (0, "{}", cancel, nullptr, [&] (juce::Result) { called = true; });
    }
    pumpFor (100);
    EXPECT_FALSE (called);
}

TEST (SoundFontLibrary, StorageCopyFilesProgressAndCancel)
{
    const auto base = orktest::getTestFolder().getChildFile (juce::Uuid().toString());
    const auto source = base.getChildFile ("from"), destination = base.getChildFile ("to");
    source.getChildFile ("SoundFonts").createDirectory();
    const orktest::Bytes hundred (100, 7);
    source.getChildFile ("SoundFonts/a.sf2").replaceWithData (hundred.data(), 100);
    source.getChildFile ("SoundFonts/b.DLS").replaceWithData (hundred.data(), 100);
    source.getChildFile ("SoundFonts/.c.sf2.icloud").replaceWithData (hundred.data(), 100);
    const juce::String text = juce::String::repeatedString ("x", 50);

    std::vector<double> progress;
    // Stays false for the first copies and is set in the last one, from inside the progress
    // callback.
    const auto flag = std::make_shared<std::atomic<bool>> (false);
    auto result = OrnSoundFontLibrary::copyStorageFiles (source, destination, text, flag, [&] (double f) { progress.push_back (f); });
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    // The total is 100 + 100 + 50 = 250 bytes: 100/250 gives 0.4, 200/250 gives 0.8, and the
    // assignments text brings it to 1.0. The first 0.0 and the second 1.0 mark start and end. Had
    // the placeholder's 100 bytes been counted, the steps would be smaller.
    EXPECT_EQ (progress, (std::vector<double> { 0.0, 0.4, 0.8, 1.0, 1.0 }));
    EXPECT_TRUE (destination.getChildFile ("SoundFonts/a.sf2").existsAsFile());
    EXPECT_TRUE (destination.getChildFile ("SoundFonts/b.DLS").existsAsFile());
    EXPECT_FALSE (destination.getChildFile ("SoundFonts/.c.sf2.icloud").exists());
    EXPECT_EQ (destination.getChildFile ("UserPresets.soundfonts.json").loadFileAsString(), text);

    // No SoundFonts folder: only the assignments; an empty text still makes the file.
    const auto bare = base.getChildFile ("bare");
    bare.createDirectory();
    progress.clear();
    result = OrnSoundFontLibrary::copyStorageFiles (bare, base.getChildFile ("to2"), text, flag, [&] (double f) { progress.push_back (f); });
    EXPECT_TRUE (result.wasOk());
    // The 50 bytes of text are the whole total here, so the reports go from 0 straight to 1.
    EXPECT_EQ (progress, (std::vector<double> { 0.0, 1.0, 1.0 }));
    // No progress callback is given, so the copy has to manage without one.
    result = OrnSoundFontLibrary::copyStorageFiles (bare, base.getChildFile ("to3"), {}, flag, nullptr);
    EXPECT_TRUE (result.wasOk());
    EXPECT_TRUE (base.getChildFile ("to3/UserPresets.soundfonts.json").existsAsFile());
    EXPECT_EQ (base.getChildFile ("to3/UserPresets.soundfonts.json").getSize(), 0);

    // Cancelled during a large file: within one chunk, and nothing half written.
    juce::MemoryBlock large (5 * 1048576);
    large.fillWith (3);
    source.getChildFile ("SoundFonts/large.sf2").replaceWithData (large.getData(), large.getSize());
    // Starts again from an empty destination, so files from the first copy cannot be taken for
    // results of this one.
    destination.deleteRecursively();
    int reportsAfterCancel = 0;
    result = OrnSoundFontLibrary::copyStorageFiles (source, destination, text, flag, [&] (double f)
    {
        // Counts before the flag is set below, so the report that cancels is not counted itself,
        // but any later one is.
        if (flag->load())
            ++reportsAfterCancel;
        // The two small files are 200 of 5243130 bytes, far below 0.05, so this is first passed
        // inside the large file.
        if (f > 0.05)
            flag->store (true);
    });
    EXPECT_EQ (result.getErrorMessage(), "Cancelled");
    EXPECT_LE (reportsAfterCancel, 0);
    EXPECT_FALSE (destination.getChildFile ("SoundFonts/large.sf2").exists());
    // The wildcard also finds a temporary file with "large" in its name, which the check by exact
    // name would miss.
    EXPECT_EQ (destination.getChildFile ("SoundFonts").findChildFiles (juce::File::findFiles, false, "*large*").size(), 0);

    base.deleteRecursively();
}

// Swaps models again and again while another thread renders from them. A model released too early
// or published half loaded would show as a crash or as samples that are not finite.
TEST (SoundFontLibrary, LoadsRacingAVoiceThatKeepsPlaying)
{
    LibraryRig rig;
    rig.put ("Sine.sf2", sineFont());
    rig.put ("Lead.sf2", leadFont());
    rig.putCopyOf (timidityFont, "GM.sf2");
    rig.library->setAssignment (0, "Sine.sf2", 0);
    rig.library->setAssignment (1, "Lead.sf2", 0);
    rig.library->setAssignment (2, "GM.sf2", 40);
    rig.library->setAssignment (3, "GM.sf2", 0);
    rig.library->setAssignment (4, "gone.sf2", 0);

    // The voice plays the library's player on its own thread the whole time.
    OrnCore& voice = rig.engine.getVoice();
    // The voice keeps a plain pointer to the rig's player state, so it is detached again before
    // the rig goes.
    voice.attachSoundFontPlayer (&rig.library->getPlayerState());
    rig.engine.prepare (44100.0);
    rig.engine.setParameter (7, -100);

    // Both are atomic because the two threads share them: the test sets stop and the audio thread
    // clears finite.
    std::atomic<bool> stop { false }, finite { true };
    std::thread audio ([&]
    {
        float left[64], right[64];
        for (int block = 0; ! stop.load(); ++block)
        {
            // Every 20th block starts a note, and the numbers wander: block 0 gives 50, block 20
            // gives 70, block 40 gives 60, then 50 again. Controller 2, breath in the MIDI
            // standard, is sent at full with it.
            if (block % 20 == 0)
            {
                rig.engine.handleMidi (0x90, 50 + block % 30, 100);
                rig.engine.handleMidi (0xB0, 2, 127);
            }
            // Cleared for each block, so a render that adds to its buffers cannot carry old values
            // along.
            std::fill (std::begin (left), std::end (left), 0.0f);
            std::fill (std::begin (right), std::end (right), 0.0f);
            rig.engine.render (left, right, 64);
            for (float s : left)
                if (! std::isfinite (s))
                    finite = false;
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        rig.engine.setCurrentProgramIndex (i % 5);
        rig.library->programChanged();
        // Every seventh round waits 60 ms, long enough for a load to get through; the others move
        // on after 3 ms and overtake it. Both ways of ending a load meet the playing voice.
        pumpFor (i % 7 == 0 ? 60 : 3);
    }

    rig.engine.setCurrentProgramIndex (2);
    rig.library->programChanged();
    // Kept in a variable and asserted after the join: leaving the test here would destroy a thread
    // that is still running, which ends the whole program.
    const bool loaded = rig.waitForStatus (2);
    pumpFor (200);

    stop = true;
    audio.join();
    // Done after the join, so the pointer does not change under a block being rendered.
    voice.attachSoundFontPlayer (nullptr);

    EXPECT_TRUE (finite.load());
    ASSERT_TRUE (loaded);
    EXPECT_EQ (rig.library->getLoadStatus(), 2) << "the last request wins";
    ASSERT_NE (rig.library->getPlayerState().getPublishedModel(), nullptr);
    // Programs 2 and 3 share GM.sf2, so it is the preset number, 40 and not 0, that shows the
    // right request won.
    EXPECT_EQ (rig.library->getPlayerState().getLoadedPreset(), 40);
}

// On a full disk the favourites cannot be saved: the toggle says why and goes back, and the
// file's time is not taken as this library's own, so that a change another instance made to the
// file meanwhile is still read.
TEST (SoundFontLibrary, AFavouriteTheDiskCannotTakeIsSaidAndTheFileIsStillWatched)
{
    TemporaryRoot root;
    // Mounted at the data folder before the library exists, so that all its files land on the
    // small disk.
    TinyDisk disk (OrnDataFolder::get(), 128);
    // Where such a disk cannot be mounted, the test is skipped with the reason and does not fail.
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();

    OrnEngine engine;
    // Made by hand after the mount, and after the engine it refers to, so that it is destroyed
    // before that engine.
    auto library = std::make_unique<OrnSoundFontLibrary> (engine);
    const auto file = OrnSoundFontLibrary::getFavouritesFile();
    ASSERT_TRUE (library->toggleFavourite ("Mine.sf2", 0).wasOk());

    // Another instance writes its favourites, and then the disk is full.
    ASSERT_TRUE (file.replaceWithText ("{\"favorites\": [{\"file\": \"Outside.sf2\", \"preset\": 9}]}"));
    // Three seconds ahead, so the other instance's write cannot have the same time as our own
    // save.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (3));
    // Filled after both writes, which still need room. The message loop has not run since, so the
    // library does not know of the outside change yet when the toggle comes.
    ASSERT_TRUE (disk.fill());

    const auto toggled = library->toggleFavourite ("Full.sf2", 1);
    ASSERT_TRUE (toggled.failed());
    EXPECT_TRUE (toggled.getErrorMessage().contains ("the disk is full")) << toggled.getErrorMessage();
    EXPECT_FALSE (library->isFavourite ("Full.sf2", 1)) << "the star shows what the file holds";

    // Reading needs no free space, so the full disk does not stand in the way of the timer.
    EXPECT_TRUE (pumpUntil ([&] { return library->isFavourite ("Outside.sf2", 9); }, 2500)) << "the other instance's change is read";
    // The file's list replaces the one in memory and is not merged with it.
    EXPECT_FALSE (library->isFavourite ("Mine.sf2", 0));

    // The library goes while its disk is still mounted, and the short pump then clears messages it
    // may have left in the queue.
    library.reset();
    pumpFor (5);
}
