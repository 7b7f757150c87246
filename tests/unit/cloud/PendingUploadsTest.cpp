/*
 * Checks the text form that keeps the list of paths waiting for upload: a header line that ends in
 * a count, then one percent-escaped path to a line. Good lists go through format and parse in
 * memory, damaged texts go straight to parse, and the last test takes a real file through write
 * and read. Faults are treated differently in the two directions: format leaves out a single path
 * that would not come back, while parse gives an empty list for one bad line.
 */
#include <gtest/gtest.h>
#include "CloudTestSupport.h"
#include "bxjuce/cloud/BxPendingUploads.h"

using bxjuce::BxPendingUploads;

namespace
{
juce::StringArray parseText (const std::string& text)
{
    // The length goes along, so a NUL inside the text reaches the parser instead of ending the
    // text there.
    return BxPendingUploads::parse (text.data(), text.size());
}

juce::StringArray roundTrip (const juce::StringArray& paths)
{
    const auto data = BxPendingUploads::format (paths);
    return BxPendingUploads::parse (data.getData(), data.getSize());
}
} // namespace

TEST (PendingUploads, EveryStoragePathComesBackAsItWent)
{
    // Dots and tildes inside a name are no parent step or home folder and must survive, and a raw
    // line break would split the entry. The third path has characters of two, three and four UTF-8
    // bytes.
    const juce::StringArray paths { "Lead.dat",
                                    "Presets/My Bank/Pad 2.dat",
                                    juce::String (juce::CharPointer_UTF8 ("Banks/\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb7.dat")),
                                    "100%/a+b=c&d.dat",
                                    ".hidden/..dots../x.",
                                    "line\nbreak/tab\there\r.dat",
                                    "a~b/..x" };

    EXPECT_EQ (roundTrip (paths), paths);

    // A round trip alone would not fix the bytes: the last character is C3 A4 in UTF-8 and must be
    // written %C3%A4 in upper case, with the slash left plain.
    const auto text = BxPendingUploads::format ({ juce::String (juce::CharPointer_UTF8 ("My Bank/\xc3\xa4.dat")) }).toString();
    EXPECT_EQ (text, juce::String ("bxjuce pending uploads 1 1\nMy%20Bank/%C3%A4.dat\n"));
}

TEST (PendingUploads, OnlyPathsThatComeBackTheSameAreWritten)
{
    // Only the first ok.dat stays. Its repeat is dropped as well, and the last name is one byte
    // over the limit.
    const juce::StringArray given { "ok.dat", "../outside.dat", "/absolute.dat", "a//b.dat", "C:/drive.dat", "~/home.dat",
                                    "", " ", "ok.dat", juce::String::repeatedString ("n", BxPendingUploads::maxLineBytes + 1) };
    EXPECT_EQ (roundTrip (given), juce::StringArray ("ok.dat"));

    juce::StringArray many;
    for (int i = 0; i < BxPendingUploads::maxPaths + 10; ++i)
        many.add ("f" + juce::String (i));

    // The first maxPaths entries are kept in their order and the ten beyond them dropped.
    const auto kept = roundTrip (many);
    ASSERT_EQ (kept.size(), BxPendingUploads::maxPaths);
    EXPECT_EQ (kept[kept.size() - 1], "f" + juce::String (BxPendingUploads::maxPaths - 1));

    EXPECT_TRUE (roundTrip ({}).isEmpty());
}

TEST (PendingUploads, ADamagedFileHoldsNothing)
{
    const std::string head ("bxjuce pending uploads 1 ");
    // Escapes are checked after decoding too: %C0%AF is a slash in two bytes instead of one, and
    // %E2%82 lacks the third byte that E2 announces.
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "not this form", "{\"pending\": [\"a.dat\"]}" },
        { "another version", "bxjuce pending uploads 2 1\na.dat\n" },
        { "no header line", head + "1" },
        { "count with a sign", head + "+1\na.dat\n" },
        { "count too large", head + "99999\na.dat\n" },
        { "fewer lines than counted", head + "2\na.dat\n" },
        { "more lines than counted", head + "1\na.dat\nb.dat\n" },
        { "last line cut short", head + "1\na.dat" },
        { "empty line", head + "1\n\n" },
        { "windows line ends", head + "1\r\na.dat\r\n" },
        { "unescaped space", head + "1\na b.dat\n" },
        { "short escape", head + "1\na%2\n" },
        { "bad escape", head + "1\na%zz\n" },
        { "lower-case escape", head + "1\n%c3%a4\n" },
        { "escaped NUL", head + "1\na%00b\n" },
        { "not UTF-8", head + "1\n%C3%28\n" },
        { "overlong UTF-8", head + "1\n%C0%AF\n" },
        { "UTF-8 surrogate", head + "1\n%ED%A0%80\n" },
        { "UTF-8 cut short", head + "1\na%E2%82\n" },
        { "leaves the root", head + "1\n../a.dat\n" },
        { "not in joined form", head + "1\na//b.dat\n" },
        { "leading slash", head + "1\n/a.dat\n" },
        { "twice the same path", head + "2\na.dat\na.dat\n" },
        { "one bad line among good ones", head + "3\na.dat\n..\nb.dat\n" },
        { "NUL in the header", std::string ("bxjuce pending\0uploads 1 1\na\n", 30) },
    };

    for (auto& [name, text] : cases)
        EXPECT_TRUE (parseText (text).isEmpty()) << name;

    // Shows that the shared header is valid, so the cases above are not empty merely because of
    // it.
    EXPECT_EQ (parseText (head + "2\na.dat\nb/c.dat\n"), juce::StringArray ({ "a.dat", "b/c.dat" })) << "the same form, intact";
    EXPECT_TRUE (parseText (head + "0\n").isEmpty());

    std::string huge = head + "1\na.dat\n";
    huge.resize ((size_t) BxPendingUploads::maxFileBytes + 1, 'x');
    EXPECT_TRUE (parseText (huge).isEmpty());
    EXPECT_TRUE (BxPendingUploads::parse (nullptr, 0).isEmpty());
}

TEST (PendingUploads, TheFileIsReplacedWholeAndRemovedWhenNothingWaits)
{
    cloudtest::ScratchFolder scratch;
    const auto file = scratch.get().getChildFile ("cache/~pending.txt");

    EXPECT_TRUE (BxPendingUploads::read (file).isEmpty()) << "no file yet";
    ASSERT_TRUE (BxPendingUploads::write (file, { "a.dat", "b/c.dat" }));
    EXPECT_EQ (BxPendingUploads::read (file), juce::StringArray ({ "a.dat", "b/c.dat" }));
    ASSERT_TRUE (BxPendingUploads::write (file, { "b/c.dat" }));
    EXPECT_EQ (BxPendingUploads::read (file), juce::StringArray ("b/c.dat"));
    // This count passes over hidden files; the next one looks for names that begin with a dot.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1)
        << "no temporary file is left behind";
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);

    ASSERT_TRUE (BxPendingUploads::write (file, {}));
    EXPECT_FALSE (file.exists());

    // A file too large to be one is not read in whole.
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    // The beginning is well formed and at least maxFileBytes of padding follow, so the file is
    // over the limit. The flush brings it to the disk before it is read.
    out << "bxjuce pending uploads 1 1\na.dat\n";
    for (juce::int64 i = 0; i < BxPendingUploads::maxFileBytes; i += 4096)
        out.writeRepeatedByte ('x', 4096);
    out.flush();
    EXPECT_TRUE (BxPendingUploads::read (file).isEmpty());
}
