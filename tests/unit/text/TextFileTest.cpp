/*
 * Checks that XML, JSON and properties files are vetted before the framework's parsers get them,
 * because some inputs make those parsers hang, overflow or run out of stack. Most tests are tables
 * of inputs with the expected status, written to a scratch folder that the test deletes at its
 * end. Reads that might block run in a forked child that can be killed at a deadline. The later
 * tests follow what happens to a bad file: it is moved aside, or left in place when it cannot be
 * opened.
 */
#include <gtest/gtest.h>

#include "FileFaults.h"
#include "OrnPropertiesFileCheck.h"
#include "OrnTextFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
juce::File scratchFolder()
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("ORK_TEST_TMP", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    // The random part of the name gives each call a folder of its own, so tests running at the
    // same time do not meet in one.
    auto folder = juce::File (root).getChildFile ("text-" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

juce::File writeBytes (const juce::File& folder, const std::string& bytes)
{
    // The name is fixed, so a second call with the same folder replaces the earlier file. The
    // table loops rely on this, writing one case after the other.
    const auto file = folder.getChildFile ("text.xml");
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

/** Runs the work in a child process; true when it had not finished after the time given (the
    child is then killed). */
template <typename Work>
bool runsLongerThan (std::chrono::milliseconds limit, Work&& work)
{
    // A thread stuck in a parser could not be stopped, but a process can. The child works on a
    // copy of this process's memory, so nothing that the work stores reaches the test.
    const auto child = fork();

    if (child == 0)
    {
        work();
        // Leaves at once, without the exit handlers and buffered output inherited from the test
        // runner, which would otherwise run twice.
        _exit (0);
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;

    while (std::chrono::steady_clock::now() < deadline)
    {
        int status = 0;

        // With WNOHANG the call returns 0 while the child runs and its id once it has ended. The
        // status is not examined, so the result says only that the child ended, not how.
        if (waitpid (child, &status, WNOHANG) == child)
            return false;

        usleep (10000);
    }

    kill (child, SIGKILL);
    // Collects the killed child, which would otherwise remain as a zombie until the test program
    // exits.
    waitpid (child, nullptr, 0);
    return true;
}

// The reader skips the instruction as if it were white space, finds text, steps back to the
// start of the white space to read the text, and meets the instruction again.
const std::string piInsideRoot = "<?xml version=\"1.0\"?>\n<OrnSettings><?x?>1</OrnSettings>";
} // namespace

// The framework's own reader never returns from this small, valid file.
TEST (TextFile, FrameworkXmlReaderHangsOnAProcessingInstructionInsideTheRoot)
{
    // The first expectation has to wait its full two seconds to show the hang. The second returns
    // as soon as the parser does, so its 20 seconds only leave room for a slow machine.
    EXPECT_TRUE (runsLongerThan (std::chrono::seconds (2), [] { juce::XmlDocument::parse (juce::String (piInsideRoot)); }));
    EXPECT_FALSE (runsLongerThan (std::chrono::seconds (20), [] { OrnTextFile::parseXml (juce::String (piInsideRoot)); }));
}

TEST (TextFile, XmlFilesAreCheckedBeforeTheyAreParsed)
{
    // Full of sound constructs that a simple scan would trip over: "/>" inside an attribute, a
    // comment, an empty element, and CDATA that looks like a tag.
    const std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OrnSettings>\r\n"
                                 "  <!-- kept --><SeenTutorials a=\"x/>y\">first-run</SeenTutorials>\r\n"
                                 "  <Empty/><![CDATA[<not a tag>]]>\r\n</OrnSettings>\r\n";

    struct Case { const char* what; std::string bytes; OrnTextFile::Status expected; };
    // The zero-byte case passes its length of 8, since a string built from the literal alone would
    // stop after "<a>". The element case has 2001 elements with its root, and the last case
    // exceeds the size limit by the seven characters of its tags.
    const Case cases[] = {
        { "the product's own file", settings, OrnTextFile::Status::ok },
        { "with a byte order mark", "\xEF\xBB\xBF" + settings, OrnTextFile::Status::ok },
        { "a lone lead byte at the end", settings + "\xCC", OrnTextFile::Status::damaged },
        { "not UTF-8 inside an element", "<a>\xF0\x9F</a>", OrnTextFile::Status::damaged },
        { "a zero byte", std::string ("<a>\0</a>", 8), OrnTextFile::Status::damaged },
        { "a processing instruction inside the root", piInsideRoot, OrnTextFile::Status::damaged },
        { "a processing instruction after the root", "<a/><?x?>", OrnTextFile::Status::damaged },
        // Found by fuzzing: the reader gives up on the damaged tag and reads its attribute as
        // content, so the quoted "<?" becomes an instruction followed by text.
        { "an instruction inside a damaged tag", "<I>\r\n  <oudScoding=\"UTF-<?g=\"UT8\"?>= \r8\"?>\rn--", OrnTextFile::Status::damaged },
        { "more elements than any file we write", "<a>" + [] { std::string s; for (int i = 0; i < 2000; ++i) s += "<b/>"; return s; }() + "</a>", OrnTextFile::Status::damaged },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"e\">]><a>&e;</a>", OrnTextFile::Status::damaged },
        { "an unclosed comment", "<a><!-- </a>", OrnTextFile::Status::damaged },
        { "an unclosed tag", "<a><b x=\"1\"", OrnTextFile::Status::damaged },
        { "an unclosed declaration", "<?xml version=\"1.0\"<a/>", OrnTextFile::Status::damaged },
        { "nesting deeper than any file we write", [] { std::string s; for (int i = 0; i < 100000; ++i) s += "<a>"; return s; }(), OrnTextFile::Status::damaged },
        { "no XML", "not xml at all", OrnTextFile::Status::damaged },
        { "larger than any text file we write", "<a>" + std::string ((size_t) OrnTextFile::defaultMaxBytes, ' ') + "</a>", OrnTextFile::Status::damaged },
    };

    const auto folder = scratchFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::unique_ptr<juce::XmlElement> xml;
        EXPECT_EQ (OrnTextFile::readXml (writeBytes (folder, c.bytes), xml), c.expected);
        // A tree must come back exactly when the status is ok, so a caller cannot receive half a
        // document.
        EXPECT_EQ (xml != nullptr, c.expected == OrnTextFile::Status::ok);
    }

    std::unique_ptr<juce::XmlElement> xml;
    ASSERT_EQ (OrnTextFile::readXml (writeBytes (folder, settings), xml), OrnTextFile::Status::ok);
    EXPECT_EQ (xml->getChildByName ("SeenTutorials")->getAllSubText(), "first-run");
    EXPECT_EQ (OrnTextFile::readXml (folder.getChildFile ("none.xml"), xml), OrnTextFile::Status::missing);
    folder.deleteRecursively();
}

TEST (TextFile, JsonIsRefusedWhereTheFrameworkReaderWouldFail)
{
    struct Case { const char* what; std::string text; bool parsed; };
    // The pairs mark where the limits lie. Nesting equal to maxNesting passes and one more fails.
    // Twenty digits fail before a decimal point, yet pass inside quotes, and 22 digits after the
    // point pass. In the second case an escaped quote precedes another bracket, so the check must
    // follow escapes to know where the string ends.
    const Case cases[] = {
        { "an object", "{\"favorites\": [{\"file\": \"a.sf2\", \"preset\": 1}]}", true },
        { "brackets inside strings", "{\"a\": \"" + std::string (1000, '[') + "\\\"[\"}", true },
        { "as deep as allowed", std::string (OrnTextFile::maxNesting, '[') + std::string (OrnTextFile::maxNesting, ']'), true },
        { "one level deeper", std::string (OrnTextFile::maxNesting + 1, '[') + std::string (OrnTextFile::maxNesting + 1, ']'), false },
        { "deep enough to exhaust a stack", std::string (1000000, '['), false },
        { "broken", "{\"a\": ", false },
        // Found by fuzzing: the reader gathers a number's digits in 64-bit and 32-bit integers and overflows.
        { "the largest integer that fits", "[999999999999999999, -999999999999999999]", true },
        { "an integer too long for 64 bits", "[7777777777777777777]", false },
        { "too long before its fraction", "[12345678901234567890.5]", false },
        { "a long fraction", "[0.1234567890123456789012]", true },
        { "the longest exponent", "[1.5e-123456789, 2E+12]", true },
        { "an exponent too long for an int", "[6.6e6666666666]", false },
        { "a minus sign before something else", "[-[666666666666666666]]", false },
        { "negative numbers", "[-1, -0.5, 2e-3]", true },
        { "digits in a string", "[\"12345678901234567890\"]", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::var value;
        // The length is given explicitly, so the text is converted by its byte count rather than
        // up to a terminator.
        EXPECT_EQ (OrnTextFile::parseJson (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()), value), c.parsed);
    }
}

TEST (TextFile, ADamagedFileIsSetAsideWithoutReplacingAnEarlierOne)
{
    const auto folder = scratchFolder();
    const auto file = folder.getChildFile ("SystemSettings.xml");

    ASSERT_TRUE (file.replaceWithText ("first"));
    // setAside moves the file away and returns its new place, so the path is free to be written
    // again for the second round.
    const auto first = OrnTextFile::setAside (file, "test settings");
    ASSERT_TRUE (file.replaceWithText ("second"));
    const auto second = OrnTextFile::setAside (file, "test settings");

    EXPECT_FALSE (file.exists());
    EXPECT_EQ (first.getFileName(), "SystemSettings.xml.damaged");
    // The plain ".damaged" name is taken by now. The second file needs another name, or the first
    // copy, possibly the player's only one, would be lost.
    EXPECT_NE (first, second);
    EXPECT_EQ (first.loadFileAsString(), "first");
    EXPECT_EQ (second.loadFileAsString(), "second");
    folder.deleteRecursively();
}

// A pipe or a device where a settings file belongs: opening it waits for a writer forever, or
// reads without end. The reader never opens one and takes it for a damaged file.
TEST (TextFile, OnlyRegularFilesAreRead)
{
    const auto folder = scratchFolder();
    const auto pipe = folder.getChildFile ("SystemSettings.xml");
    // Nothing ever opens this pipe for writing, so an ordinary open for reading would block.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = folder.getChildFile ("SoundFontFavorites.json");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    const auto linkedText = folder.getChildFile ("linked.xml");
    // A link as such is accepted: what it points to decides, which is why this one reads as ok and
    // the link to the device does not.
    ASSERT_TRUE (writeBytes (folder, "<a/>").createSymbolicLink (linkedText, true));

    struct Case { const char* what; juce::File file; OrnTextFile::Status expected; };
    const Case cases[] = {
        { "a named pipe", pipe, OrnTextFile::Status::damaged },
        { "a link to a device", device, OrnTextFile::Status::damaged },
        { "a link to a text file", linkedText, OrnTextFile::Status::ok },
        { "nothing", folder.getChildFile ("none.xml"), OrnTextFile::Status::missing },
    };

    for (const auto& c : cases)
    {
        // The first read runs in a child, where a block can be ended after five seconds. The
        // status is then taken from a second read in this process, since the child cannot hand its
        // result back.
        EXPECT_FALSE (runsLongerThan (std::chrono::seconds (5), [&c] { juce::String t; OrnTextFile::read (c.file, t); })) << c.what;
        juce::String text;
        EXPECT_EQ (OrnTextFile::read (c.file, text), c.expected) << c.what;
    }

    folder.deleteRecursively();
}

// The settings files that the framework reads itself: each goes through the checked readers
// first, and so does every stored value that the framework would parse as XML again.
TEST (TextFile, FrameworkSettingsFilesAreCheckedFirst)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";
    std::string nested;
    for (int i = 0; i < 40000; ++i)
        nested += "<a>";
    // The same nesting with escaped brackets. To an XML parser this is one flat attribute value,
    // and its depth appears only when the value is parsed as XML in turn.
    std::string escaped;
    for (int i = 0; i < 40000; ++i)
        escaped += "&lt;a&gt;";

    // Holds a plain value, a value with a child element, and a path with an escaped "<". The last
    // must pass, so a bracket in a value is not enough to call the file damaged.
    const std::string sound = header + "<PROPERTIES>\n  <VALUE name=\"windowX\" val=\"12\"/>\n"
                              "  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"ALSA\"/>\n  </VALUE>\n"
                              "  <VALUE name=\"lastStateFile\" val=\"/home/me/a &lt; b.state\"/>\n</PROPERTIES>\n";

    struct Case { const char* what; std::string bytes; OrnTextFile::Status expected; };
    const Case cases[] = {
        { "what the framework writes", sound, OrnTextFile::Status::ok },
        { "nested 40000 deep", header + "<PROPERTIES>" + nested, OrnTextFile::Status::damaged },
        { "a value holding XML nested 40000 deep", header + "<PROPERTIES><VALUE name=\"audioSetup\" val=\"" + escaped + "\"/></PROPERTIES>", OrnTextFile::Status::damaged },
        { "a value holding an instruction", header + "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;a&gt;&lt;?x?&gt;&lt;/a&gt;\"/></PROPERTIES>", OrnTextFile::Status::damaged },
        { "another kind of document", header + "<OrnSettings/>", OrnTextFile::Status::damaged },
        { "the framework's binary form", std::string ("PROP\0\0\0\1", 8), OrnTextFile::Status::damaged },
        { "cut short", sound.substr (0, sound.size() / 2), OrnTextFile::Status::damaged },
    };

    const auto folder = scratchFolder();

    for (const auto& c : cases)
    {
        const auto file = writeBytes (folder, c.bytes);
        EXPECT_EQ (OrnPropertiesFileCheck::check (file), c.expected) << c.what;

        // True means that the path may now be opened, not that the file was sound. A damaged file
        // has been moved away by then, so the framework finds nothing there and windowX falls back
        // to 0 instead of 12.
        EXPECT_TRUE (OrnPropertiesFileCheck::admit (file, "test settings")) << c.what;
        EXPECT_EQ (file.existsAsFile(), c.expected == OrnTextFile::Status::ok) << c.what;
        juce::PropertiesFile settings (file, {});
        EXPECT_EQ (settings.getIntValue ("windowX"), c.expected == OrnTextFile::Status::ok ? 12 : 0) << c.what;
    }

    // Too large for any settings file: refused before it is read (a sparse file of 3 GiB).
    const auto huge = folder.getChildFile ("huge.settings");
    {
        juce::FileOutputStream out (huge);
        // The LL suffix is needed because 3 << 30 does not fit in an int. Writing one byte past
        // the gap sets the length without filling the disk, and the inner scope closes the file
        // before it is checked.
        ASSERT_TRUE (out.setPosition (3LL << 30));
        out.write ("x", 1);
    }
    EXPECT_EQ (OrnPropertiesFileCheck::check (huge), OrnTextFile::Status::damaged);
    EXPECT_EQ (OrnPropertiesFileCheck::check (folder.getChildFile ("none.settings")), OrnTextFile::Status::missing);

    // There but not to be opened (another program holding it, its permissions): the framework
    // must not open the path, or it would save its defaults over the player's settings.
    const auto held = writeBytes (folder, sound);
    {
        const filefaults::ScopedUnreadableFile unreadable (held);
        // The two expectations below mean nothing unless the file really resists opening, so this
        // is settled first.
        ASSERT_TRUE (unreadable.holds());
        EXPECT_EQ (OrnPropertiesFileCheck::check (held), OrnTextFile::Status::unreadable);
        // Unlike a damaged file, which is moved and then admitted, an unreadable one stays where
        // it is and is refused, because its content may be perfectly good.
        EXPECT_FALSE (OrnPropertiesFileCheck::admit (held, "test settings"));
    }
    // The scope above has ended, so the file can be read again, and its bytes must be the ones
    // written at the start.
    juce::MemoryBlock kept;
    ASSERT_TRUE (held.loadFileAsData (kept));
    EXPECT_EQ (kept.toString().toStdString(), sound) << "left as it was";

    folder.deleteRecursively();
}
