/*
 * Tests the local storage provider against a real folder on disk, and separately the adapter that
 * turns loaded bytes into text. The fixture's save and load wrap the callback calls and hand back
 * what the callback received, which works because this provider answers before it returns. Most
 * checks then look at the files under root directly, so a save and a load that made the same path
 * mistake could not hide it from each other.
 */
#include <gtest/gtest.h>
#include "CloudTestSupport.h"
#include "bxjuce/cloud/BxLocalStorageProvider.h"

using namespace bxjuce;
using cloudtest::bytes;

namespace
{
struct LocalStore : ::testing::Test
{
    cloudtest::ScratchFolder scratch;
    // The members are initialised in order: the scratch folder first, then the path inside it,
    // then the provider on that path. Nothing here creates the store folder itself.
    juce::File root = scratch.get().getChildFile ("store");
    std::shared_ptr<BxLocalStorageProvider> store = std::make_shared<BxLocalStorageProvider> (root);

    std::pair<bool, juce::String> save (const juce::String& path, const juce::MemoryBlock& data)
    {
        // The callback writes to this local by reference, so it has to run before saveFile
        // returns. If it is not called by then, the placeholder text comes back and the comparison
        // fails.
        std::pair<bool, juce::String> result { false, "not called" };
        store->saveFile (path, data, [&] (bool ok, juce::String text) { result = { ok, text }; });
        return result;
    }

    std::tuple<bool, juce::MemoryBlock, juce::String> load (const juce::String& path)
    {
        std::tuple<bool, juce::MemoryBlock, juce::String> result { false, {}, "not called" };
        store->loadFile (path, [&] (bool ok, juce::MemoryBlock data, juce::String text) { result = { ok, data, text }; });
        return result;
    }
};
} // namespace

TEST_F (LocalStore, NestedSaveCreatesTheFoldersAndLoadsBackByteExact)
{
    juce::MemoryBlock data;
    // Appends the first byte of i, which on a little-endian machine gives 0 to 255 and then 0 to
    // 43. Zero bytes and bytes that are not valid text are included, so storage that went through
    // a string would fail.
    for (int i = 0; i < 300; ++i)
        data.append (&i, 1);

    EXPECT_FALSE (root.exists());
    EXPECT_EQ (save ("Presets/Bank A/Patch.dat", data), std::make_pair (true, juce::String()));
    EXPECT_TRUE (root.getChildFile ("Presets/Bank A/Patch.dat").existsAsFile());

    auto [ok, loaded, text] = load ("Presets/Bank A/Patch.dat");
    EXPECT_TRUE (ok);
    EXPECT_EQ (loaded, data);
    EXPECT_TRUE (text.isEmpty());

    // downloadFile takes the path as the id.
    bool downloaded = false;
    store->downloadFile ("Presets/Bank A/Patch.dat", [&] (bool ok2, juce::MemoryBlock d, juce::String) { downloaded = ok2 && d == data; });
    EXPECT_TRUE (downloaded);
}

TEST_F (LocalStore, EmptyDataDeletesTheFile)
{
    save ("a/b.txt", bytes ("hello"));
    EXPECT_EQ (save ("a/b.txt", {}), std::make_pair (true, juce::String()));
    EXPECT_FALSE (root.getChildFile ("a/b.txt").exists());
    // Deleting a file that was never saved also counts as success.
    EXPECT_EQ (save ("a/never.txt", {}), std::make_pair (true, juce::String()));
}

TEST_F (LocalStore, MissingFilesFoldersAndEmptyPathsAreNotFound)
{
    save ("dir/file.txt", bytes ("x"));

    // "dir" exists on disk but as a folder, so a plain existence check would not be enough to
    // pass.
    for (auto path : { "dir", "", "nothing/here.txt" })
        EXPECT_EQ (std::get<2> (load (path)), "File not found.") << path;
}

TEST_F (LocalStore, PathsStayInsideTheRoot)
{
    // A leading slash, doubled slashes, backslashes and "." parts are read as relative parts.
    const char* inside[][2] = { { "/x.txt", "x.txt" },
                                { "//a//b.txt", "a/b.txt" },
                                { "a\\c.txt", "a/c.txt" },
                                { "./a/./d.txt", "a/d.txt" } };

    for (auto& c : inside)
    {
        EXPECT_TRUE (save (c[0], bytes (c[0])).first) << c[0];
        // Each file holds the path as it was typed, so the content shows which row wrote it:
        // "a\c.txt" must be found in a/c.txt.
        EXPECT_EQ (root.getChildFile (c[1]).loadFileAsString(), c[0]) << c[0];
        EXPECT_TRUE (std::get<0> (load (c[0])));
    }

    // Anything that would leave the root is refused and writes nothing anywhere.
    const auto outside = scratch.get().getChildFile ("escaped.txt");

    // "a/.." does not climb above the root but resolves to the root itself, and is refused as
    // well.
    for (auto path : { "../escaped.txt", "a/../../escaped.txt", "~/escaped.txt", "~", "C:/escaped.txt",
                       "C:\\escaped.txt", "a/..", ".." })
    {
        EXPECT_EQ (save (path, bytes ("bad")), std::make_pair (false, juce::String ("Invalid file path."))) << path;
        EXPECT_EQ (std::get<2> (load (path)), "Invalid file path.") << path;
    }

    EXPECT_FALSE (outside.exists());
    // A leading slash taken as an absolute path would have put the first row's file here.
    EXPECT_FALSE (juce::File ("/x.txt").exists());
}

TEST_F (LocalStore, UploadToFolderJoinsFolderAndName)
{
    // Each row is folder, name and expected path, while the call takes the name first. A folder
    // that already ends in a slash or backslash must not gain a second separator.
    const char* cases[][3] = { { "", "n1.txt", "n1.txt" },
                               { "f", "n2.txt", "f/n2.txt" },
                               { "f/", "n3.txt", "f/n3.txt" },
                               { "f\\", "n4.txt", "f/n4.txt" } };

    for (auto& c : cases)
    {
        bool ok = false;
        store->uploadFileToFolder (c[1], bytes ("v"), c[0], [&] (bool r, juce::String) { ok = r; });
        EXPECT_TRUE (ok);
        EXPECT_TRUE (root.getChildFile (c[2]).existsAsFile()) << c[2];
    }
}

TEST_F (LocalStore, AnswersBeforeReturningAndOffersNoFolderOperations)
{
    EXPECT_EQ (store->getAuthStatus(), BxCloudAuthStatus::Authenticated);
    EXPECT_EQ (store->getProviderName(), "Local");
    EXPECT_EQ (store->getProviderType(), BxCloudProviderType::Local);
    EXPECT_FALSE (store->hasLocalCache());

    bool answered = false;
    store->authenticate ([&] (bool ok, juce::String text) { answered = ok && text.isEmpty(); });
    EXPECT_TRUE (answered);

    // The texts are compared without pumping messages, so the refusals too must arrive before each
    // call returns.
    juce::String listText, deleteText, folderText;
    store->listFiles ({}, [&] (bool, juce::Array<BxCloudStorageProvider::FileInfo>, juce::String t) { listText = t; });
    store->deleteFile ("x", [&] (bool, juce::String t) { deleteText = t; });
    store->createFolder ("x", {}, [&] (bool, juce::String t) { folderText = t; });
    EXPECT_EQ (listText, "Not implemented");
    EXPECT_EQ (deleteText, "Not implemented");
    EXPECT_EQ (folderText, "Not implemented");

    // Empty callbacks are simply not called; the work is still done.
    store->saveFile ("quiet.txt", bytes ("q"), nullptr);
    EXPECT_TRUE (root.getChildFile ("quiet.txt").existsAsFile());
    EXPECT_TRUE (store->uploadFile ("blocking.txt", bytes ("b")));
}

TEST (CloudTextLoad, DecodesByteOrderMarksAndPassesFailuresOn)
{
    juce::String got, error;
    bool ok = false;
    auto cb = BxCloudStorageProvider::makeTextLoadCallback ([&] (bool s, juce::String t, juce::String e) { ok = s; got = t; error = e; });

    // After the mark ff fe each pair is one character, low byte first: e9 00 is U+00E9, which is
    // c3 a9 in the expected UTF-8.
    const unsigned char utf16le[] = { 0xff, 0xfe, 'H', 0, 'i', 0, 0xe9, 0 };
    cb (true, juce::MemoryBlock (utf16le, sizeof (utf16le)), {});
    EXPECT_TRUE (ok);
    EXPECT_EQ (got, juce::String (juce::CharPointer_UTF8 ("Hi\xc3\xa9")));

    // The same callback is used again, so the text left from the first call must be overwritten
    // with an empty one.
    cb (false, {}, "File not found.");
    EXPECT_FALSE (ok);
    EXPECT_TRUE (got.isEmpty());
    EXPECT_EQ (error, "File not found.");

    // Calling an empty std::function throws, so the adapter has to check for one. Getting past the
    // call is the whole test.
    auto quiet = BxCloudStorageProvider::makeTextLoadCallback (nullptr);
    quiet (true, bytes ("x"), {});
}
