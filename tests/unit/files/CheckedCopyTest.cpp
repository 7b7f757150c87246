#include <gtest/gtest.h>

#include "OrnCheckedCopy.h"
#include "PipeGuard.h"
#include "TemporaryRoot.h"
#include "TinyDisk.h"

namespace
{
juce::MemoryBlock patternOf (size_t size)
{
    juce::MemoryBlock data (size);
    auto* bytes = static_cast<uint8_t*> (data.getData());

    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t) ((i * 131u + (i >> 9)) & 0xff);

    return data;
}

juce::File writeFile (const juce::File& file, size_t size)
{
    file.getParentDirectory().createDirectory();
    const auto data = patternOf (size);
    EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    return file;
}

bool holds (const juce::File& file, const juce::MemoryBlock& expected)
{
    juce::MemoryBlock data;
    return file.loadFileAsData (data) && data == expected;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        names.add (f.getRelativePathFrom (folder));

    names.sort (false);
    return names;
}

/** The stand-in for another, nearly full disk, for one test. */
struct OtherDisk
{
    explicit OtherDisk (juce::int64 room) { OrnCheckedCopy::setOtherDiskRoomForTests (room); }
    ~OtherDisk() { OrnCheckedCopy::setOtherDiskRoomForTests (-1); }
};

// The case: a 300 000-byte SoundFont onto a disk with room for less.
constexpr size_t soundFontSize = 300000;
} // namespace

// On a disk that fills up during the copy, the framework's copy reports success with a file cut
// short; ours fails, says why, leaves the target as it was and no temporary file beside it.
TEST (CheckedCopy, AFullDiskFailsTheCopyAndLeavesTheTargetAsItWas)
{
    TemporaryRoot root;
    const TinyDisk disk (root.get().getChildFile ("disk"), 200);

    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot() << " (CheckedCopy.AStandInFullDisk shows the same through the seam)";

    const auto source = writeFile (root.get().getChildFile ("Big.sf2"), soundFontSize);

    const auto frameworkCopy = disk.get().getChildFile ("framework.sf2");
    EXPECT_TRUE (source.copyFileTo (frameworkCopy)) << "the framework's copy now reports a full disk";
    EXPECT_LT (frameworkCopy.getSize(), (juce::int64) soundFontSize);
    ASSERT_TRUE (frameworkCopy.deleteFile());

    const auto target = disk.get().getChildFile ("Big.sf2");
    ASSERT_TRUE (target.replaceWithText ("the player's older file"));

    const auto result = OrnCheckedCopy::copyFile (source, target);

    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("not enough space")) << result.getErrorMessage();
    EXPECT_TRUE (result.getErrorMessage().contains ("Big.sf2")) << result.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "the player's older file");
    EXPECT_EQ (namesIn (disk.get()), juce::StringArray ("Big.sf2"));
    EXPECT_TRUE (holds (source, patternOf (soundFontSize)));

    const auto moved = OrnCheckedCopy::moveFile (source, disk.get().getChildFile ("Moved.sf2"));

    ASSERT_TRUE (moved.failed());
    EXPECT_TRUE (moved.getErrorMessage().contains ("not enough space")) << moved.getErrorMessage();
    EXPECT_TRUE (holds (source, patternOf (soundFontSize))) << "the original goes only after a whole copy";
    EXPECT_EQ (namesIn (disk.get()), juce::StringArray ("Big.sf2"));
}

// The same through the seam, which runs everywhere: each way of writing a file, cut short by the
// disk, fails with the reason, leaves the target and the source as they were, and no temporary.
TEST (CheckedCopy, AStandInFullDisk)
{
    TemporaryRoot root;
    const auto source = writeFile (root.get().getChildFile ("Big.sf2"), soundFontSize);
    const auto data = patternOf (soundFontSize);
    const auto folder = root.get().getChildFile ("other disk");

    struct Case
    {
        const char* what;
        juce::int64 room;
        std::function<juce::Result (const juce::File&)> write;
    };

    const Case cases[] = {
        { "a copy", 200 * 1024, [&] (const juce::File& t) { return OrnCheckedCopy::copyFile (source, t); } },
        { "a copy onto a full disk", 0, [&] (const juce::File& t) { return OrnCheckedCopy::copyFile (source, t); } },
        { "a copy cut by one byte", (juce::int64) soundFontSize - 1, [&] (const juce::File& t) { return OrnCheckedCopy::copyFile (source, t); } },
        { "bytes written", 200 * 1024, [&] (const juce::File& t) { return OrnCheckedCopy::writeData (data.getData(), data.getSize(), t); } },
        { "a move", 200 * 1024, [&] (const juce::File& t) { return OrnCheckedCopy::moveFile (source, t); } },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        const auto target = folder.getChildFile ("Big.sf2");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (target.replaceWithText ("the player's older file"));

        juce::Result result = juce::Result::ok();
        {
            const OtherDisk disk (c.room);
            result = c.write (target);
        }

        ASSERT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains ("not enough space")) << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), "the player's older file") << c.what;
        EXPECT_EQ (namesIn (folder), juce::StringArray ("Big.sf2")) << c.what;
        EXPECT_TRUE (holds (source, data)) << c.what;
    }
}

// A source that is missing, a folder, a named pipe or a link to a device is refused at once with
// what is wrong, before anything opens it: a pipe would hold the open until a writer came.
TEST (CheckedCopy, OnlyRegularFilesAreCopied)
{
    TemporaryRoot root;
    const auto pipe = root.get().getChildFile ("Pipe.sf2");
    ASSERT_TRUE (pipeguard::makePipe (pipe));
    const auto device = root.get().getChildFile ("Device.sf2");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    const auto folder = root.get().getChildFile ("Folder.sf2");
    ASSERT_TRUE (folder.createDirectory());

    struct Case { const char* what; juce::File source; const char* reason; };
    const Case cases[] = {
        { "nothing", root.get().getChildFile ("None.sf2"), "does not exist" },
        { "a named pipe", pipe, "no regular file" },
        { "a link to a device", device, "no regular file" },
        { "a folder", folder, "no regular file" },
    };

    const auto targets = root.get().getChildFile ("targets");

    for (const auto& c : cases)
    {
        for (const bool move : { false, true })
        {
            const auto target = targets.getChildFile (c.source.getFileName());
            juce::Result result = juce::Result::ok();

            EXPECT_FALSE (pipeguard::blocksOn (pipe, [&]
            {
                result = move ? OrnCheckedCopy::moveFile (c.source, target) : OrnCheckedCopy::copyFile (c.source, target);
            })) << c.what;

            ASSERT_TRUE (result.failed()) << c.what;
            EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.what << ": " << result.getErrorMessage();
            EXPECT_FALSE (target.exists()) << c.what;
            EXPECT_TRUE (c.source.exists() || c.source == cases[0].source) << c.what;
        }
    }
}

// A whole copy: the bytes, the progress counted, a folder made for it; a cancelled one leaves
// the target as it was.
TEST (CheckedCopy, CopiesWholeAndStopsWhenAsked)
{
    TemporaryRoot root;
    const size_t size = 3 * 1048576 + 17;
    const auto source = writeFile (root.get().getChildFile ("Big.sf2"), size);
    const auto target = root.get().getChildFile ("new folder").getChildFile ("Big.sf2");

    juce::int64 counted = 0;
    ASSERT_TRUE (OrnCheckedCopy::copyFile (source, target, { {}, [&] (juce::int64 n) { counted += n; } }).wasOk());
    EXPECT_TRUE (holds (target, patternOf (size)));
    EXPECT_EQ (counted, (juce::int64) size);

    const auto other = writeFile (root.get().getChildFile ("Other.sf2"), 2 * 1048576);
    int chunks = 0;
    const auto cancelled = OrnCheckedCopy::copyFile (other, target, { [&] { return chunks > 0; }, [&] (juce::int64) { ++chunks; } });

    EXPECT_EQ (cancelled.getErrorMessage(), "Cancelled");
    EXPECT_TRUE (holds (target, patternOf (size)));
    EXPECT_EQ (namesIn (target.getParentDirectory()), juce::StringArray ("Big.sf2"));
}

// A move to another disk copies and then deletes the original; on the same disk it renames.
TEST (CheckedCopy, AMoveDeletesTheOriginalOnlyAfterAWholeCopy)
{
    TemporaryRoot root;
    const auto source = writeFile (root.get().getChildFile ("a.sf2"), 5000);
    const auto target = root.get().getChildFile ("there").getChildFile ("a.sf2");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());

    {
        const OtherDisk disk (1 << 20);
        ASSERT_TRUE (OrnCheckedCopy::moveFile (source, target).wasOk());
    }

    EXPECT_FALSE (source.exists());
    EXPECT_TRUE (holds (target, patternOf (5000)));

    ASSERT_TRUE (OrnCheckedCopy::moveFile (target, source).wasOk());
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (holds (source, patternOf (5000)));
}

// A folder moved onto a disk that fills up: the files moved whole are gone from the source, the
// one that did not fit stays there while the smaller ones after it are moved, and nothing cut
// short is in the target. Entries the target already has stay in the source, inside folders
// both have too.
TEST (CheckedCopy, AFolderMovesFileByFileAndKeepsWhatDidNotFit)
{
    TemporaryRoot root;
    const auto source = root.get().getChildFile ("old");
    const auto target = root.get().getChildFile ("new");
    writeFile (source.getChildFile ("A.ork8kbank"), 1000);
    writeFile (source.getChildFile ("SoundFonts").getChildFile ("Big.sf2"), soundFontSize);
    writeFile (source.getChildFile ("SoundFonts").getChildFile ("Kept.sf2"), 10);
    writeFile (source.getChildFile ("SoundFonts").getChildFile ("Small.sf2"), 2000);
    ASSERT_TRUE (target.getChildFile ("SoundFonts").createDirectory());
    ASSERT_TRUE (target.getChildFile ("SoundFonts").getChildFile ("Kept.sf2").replaceWithText ("newer"));

    juce::Result result = juce::Result::ok();
    {
        const OtherDisk disk (100000);
        result = OrnCheckedCopy::moveFolderInto (source, target);
    }

    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("Big.sf2")) << result.getErrorMessage();
    EXPECT_TRUE (result.getErrorMessage().contains ("not enough space")) << result.getErrorMessage();
    EXPECT_TRUE (holds (target.getChildFile ("A.ork8kbank"), patternOf (1000)));
    EXPECT_FALSE (source.getChildFile ("A.ork8kbank").exists());
    EXPECT_TRUE (holds (source.getChildFile ("SoundFonts").getChildFile ("Big.sf2"), patternOf (soundFontSize)));
    EXPECT_TRUE (holds (target.getChildFile ("SoundFonts").getChildFile ("Small.sf2"), patternOf (2000)));
    EXPECT_EQ (namesIn (target), juce::StringArray ({ "A.ork8kbank", "SoundFonts", "SoundFonts/Kept.sf2", "SoundFonts/Small.sf2" }));
    EXPECT_EQ (namesIn (source), juce::StringArray ({ "SoundFonts", "SoundFonts/Big.sf2", "SoundFonts/Kept.sf2" }));

    ASSERT_TRUE (OrnCheckedCopy::moveFolderInto (source, target).wasOk());
    EXPECT_TRUE (holds (target.getChildFile ("SoundFonts").getChildFile ("Big.sf2"), patternOf (soundFontSize)));
    EXPECT_EQ (target.getChildFile ("SoundFonts").getChildFile ("Kept.sf2").loadFileAsString(), "newer");
    EXPECT_EQ (namesIn (source), juce::StringArray ({ "SoundFonts", "SoundFonts/Kept.sf2" }));
}

// A target that cannot take the copy: a folder of that name, or a path through a plain file
// (which no permission, root's included, gets past). The copy fails with the reason and leaves
// what stands there as it was.
TEST (CheckedCopy, ATargetThatCannotTakeTheCopyIsLeftAsItWas)
{
    TemporaryRoot root;
    const auto source = writeFile (root.get().getChildFile ("a.sf2"), 5000);
    const auto folder = root.get().getChildFile ("Folder.sf2");
    ASSERT_TRUE (folder.getChildFile ("inside.txt").create().wasOk());
    const auto plain = root.get().getChildFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("no folder"));

    struct Case { const char* what; juce::File target; const char* reason; };
    const Case cases[] = {
        { "a folder of that name", folder, "a folder stands there" },
        { "a path through a plain file", plain.getChildFile ("below").getChildFile ("a.sf2"), "the folder for it could not be made" },
    };

    for (const auto& c : cases)
    {
        const auto result = OrnCheckedCopy::copyFile (source, c.target);

        ASSERT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (namesIn (folder), juce::StringArray ("inside.txt")) << c.what;
        EXPECT_EQ (plain.loadFileAsString(), "no folder") << c.what;
        EXPECT_TRUE (holds (source, patternOf (5000))) << c.what;
    }
}
