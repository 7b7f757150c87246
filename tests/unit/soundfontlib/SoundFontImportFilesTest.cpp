#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "OrnCheckedCopy.h"
#include "PipeGuard.h"

using namespace sflib;

namespace
{
juce::File outsideCopyOf (const char* path, const juce::String& name)
{
    const auto outside = orktest::getTestFolder().getChildFile (juce::Uuid().toString());
    outside.createDirectory();
    const auto file = outside.getChildFile (name);
    EXPECT_TRUE (juce::File (path).copyFileTo (file));
    return file;
}
} // namespace

// An import onto a disk that fills up: a SoundFont picked by the player (a copy) and a download
// leaving the temporary folder (a move between disks). The framework's copy came out short and
// was reported as imported, and the move then deleted its source. Here the import fails with
// the reason, nothing cut short is in the library, and the source is whole where it was.
TEST (SoundFontImportFiles, AFullDiskFailsTheImportAndKeepsTheSource)
{
    for (const bool move : { false, true })
    {
        LibraryRig rig;
        const auto source = outsideCopyOf (timidityFont, "GM.sf2");
        const auto size = source.getSize();
        ASSERT_GT (size, 1 << 20);

        OrnCheckedCopy::setOtherDiskRoomForTests (1 << 20);
        const auto result = rig.library->importFile (source, move);
        OrnCheckedCopy::setOtherDiskRoomForTests (-1);

        ASSERT_TRUE (result.failed()) << move;
        EXPECT_TRUE (result.getErrorMessage().contains ("not enough space")) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains ("GM.sf2")) << result.getErrorMessage();
        EXPECT_EQ (rig.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << move;
        EXPECT_EQ (source.getSize(), size) << move;

        ASSERT_TRUE (rig.library->importFile (source, move).wasOk()) << move;
        EXPECT_EQ (rig.folder().getChildFile ("GM.sf2").getSize(), size) << move;
        EXPECT_EQ (source.existsAsFile(), ! move);
        source.getParentDirectory().deleteRecursively();
    }
}

// A named pipe with a SoundFont's name, picked for import or met by a reader of the library, is
// refused at once with the reason; the library's single import thread stays free for the next
// import, and the library closes without a thread to kill.
TEST (SoundFontImportFiles, APipeInPlaceOfASoundFontIsRefusedAtOnce)
{
    const auto outside = orktest::getTestFolder().getChildFile (juce::Uuid().toString());
    const auto pipe = outside.getChildFile ("Pipe.sf2");
    ASSERT_TRUE (pipeguard::makePipe (pipe));
    const auto good = outsideCopyOf (timidityFont, "GM.sf2");

    {
        LibraryRig rig;
        juce::Result direct = juce::Result::ok();
        EXPECT_FALSE (pipeguard::blocksOn (pipe, [&] { direct = rig.library->importFile (pipe, false); }));
        EXPECT_TRUE (direct.getErrorMessage().contains ("no regular file")) << direct.getErrorMessage();
        EXPECT_FALSE (pipeguard::blocksOn (pipe, [&] { EXPECT_TRUE (OrnSoundFontLibrary::listPresetsForFile (pipe.getFullPathName()).isEmpty()); }));

        juce::StringArray finished;
        rig.library->importAsync (juce::URL (pipe), [&] (juce::Result r) { finished.add (r.wasOk() ? "ok" : r.getErrorMessage()); });
        ASSERT_TRUE (pumpUntil ([&] { return finished.size() == 1; }, 5000));
        EXPECT_TRUE (finished[0].contains ("Pipe.sf2") && finished[0].contains ("no regular file")) << finished[0];

        rig.library->importAsync (juce::URL (good), [&] (juce::Result r) { finished.add (r.wasOk() ? "ok" : r.getErrorMessage()); });
        ASSERT_TRUE (pumpUntil ([&] { return finished.size() == 2; }, 20000));
        EXPECT_EQ (finished[1], "ok");
        EXPECT_FALSE (rig.folder().getChildFile ("Pipe.sf2").exists());
    }

    outside.deleteRecursively();
    good.getParentDirectory().deleteRecursively();
}

// The storage copy to another place (a SAVE LOCATION change) onto a disk that fills up: it fails
// with the reason, and no SoundFont there is cut short.
TEST (SoundFontImportFiles, AStorageCopyOntoAFullDiskFailsWithNothingCutShort)
{
    const auto base = orktest::getTestFolder().getChildFile (juce::Uuid().toString());
    const auto source = base.getChildFile ("from"), destination = base.getChildFile ("to");
    ASSERT_TRUE (source.getChildFile ("SoundFonts").createDirectory());
    ASSERT_TRUE (juce::File (timidityFont).copyFileTo (source.getChildFile ("SoundFonts/GM.sf2")));

    OrnCheckedCopy::setOtherDiskRoomForTests (1 << 20);
    const auto result = OrnSoundFontLibrary::copyStorageFiles (source, destination, "{}", nullptr, nullptr);
    OrnCheckedCopy::setOtherDiskRoomForTests (-1);

    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("not enough space")) << result.getErrorMessage();
    EXPECT_EQ (destination.getChildFile ("SoundFonts").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (destination.getChildFile ("UserPresets.soundfonts.json").exists());
    base.deleteRecursively();
}
