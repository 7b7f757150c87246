/*
 * Checks the layers beneath the SoundFont parser: file sources and their streams, the RIFF chunk
 * walk and the conversion of name fields to text. A source gives an identity built from path, size
 * and modification time, and opens streams that each keep their own position. The chunk walk is a
 * loop over readRiffChunk, which returns false both at a clean end and at a fault, so the message
 * tells the two apart. The cases are tables of small byte arrays with the expected result beside
 * them.
 */
#include "SoundFontTestSupport.h"

#include "JuceSoundFontSource.h"
#include "JuceSoundFontStream.h"
#include "RiffReader.h"

#include <gtest/gtest.h>

using namespace orktest;

TEST (SoundFontSource, IdentityFollowsTheFilesSizeAndTime)
{
    const auto missing = getTestFolder().getChildFile ("no such file.sf2").getFullPathName();
    // A missing file still has an identity, with size and time both 0, but it gives no stream.
    EXPECT_EQ (ork::JuceSoundFontSource (missing).getIdentity(), missing.toStdString() + "\n0\n0");
    EXPECT_EQ (ork::JuceSoundFontSource (missing).createStream(), nullptr);

    const auto file = writeTestFile ("identity.sf2", Bytes (1234, 7));
    // JUCE counts months from zero, and the final false makes the fields UTC, so the result does
    // not depend on the machine's time zone.
    const auto when = juce::Time (2024, 2, 3, 4, 5, 6, 789, false);
    ASSERT_TRUE (file.setLastModificationTime (when));

    const ork::JuceSoundFontSource source (file.getFullPathName());
    const auto path = file.getFullPathName().toStdString();
    EXPECT_EQ (source.getPath(), path);
    // The time is read back from the file instead of taken from when, since a file system may
    // store it more coarsely than in milliseconds.
    EXPECT_EQ (source.getIdentity(), path + "\n1234\n" + std::to_string (file.getLastModificationTime().toMilliseconds()));

    const auto before = source.getIdentity();
    ASSERT_TRUE (file.setLastModificationTime (when + juce::RelativeTime::seconds (10)));
    // The size is unchanged, so the time alone makes the difference. The same source object
    // reports it, so the identity is worked out at each call and not fixed at construction.
    EXPECT_NE (source.getIdentity(), before);
    EXPECT_EQ (source.clone()->getIdentity(), source.getIdentity());
}

TEST (SoundFontSource, StreamsReadAtExplicitPositions)
{
    Bytes bytes (100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t) i;

    const ork::JuceSoundFontSource source (writeTestFile ("stream.bin", bytes).getFullPathName());
    auto a = source.createStream();
    auto b = source.clone()->createStream();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (a->getTotalLength(), 100);

    uint8_t buffer[16] = {};
    // Both positions are set before either read, so streams sharing one position would fail below.
    // Each byte's value equals its offset, which makes buffer[0] show where a read began.
    ASSERT_TRUE (a->setPosition (90));
    ASSERT_TRUE (b->setPosition (10));
    // Only ten bytes remain after position 90, so a request for 16 returns 10 and is not an error.
    EXPECT_EQ (a->read (buffer, 16), 10);
    EXPECT_EQ (buffer[0], 90);
    EXPECT_EQ (b->read (buffer, 4), 4);
    EXPECT_EQ (buffer[0], 10);
    EXPECT_EQ (b->getPosition(), 14);
    EXPECT_FALSE (a->setPosition (-1));

    // A stream without an input still answers each call: positioning fails, the length is -1 and
    // reads return 0 bytes.
    ork::JuceSoundFontStream empty (nullptr);
    EXPECT_FALSE (empty.setPosition (0));
    EXPECT_EQ (empty.getPosition(), 0);
    EXPECT_EQ (empty.getTotalLength(), -1);
    EXPECT_EQ (empty.read (buffer, 4), 0);
}

TEST (RiffChunkReader, WalksAListAndStopsAtEveryFault)
{
    struct Case
    {
        const char* what;
        Bytes data;
        size_t end;
        std::vector<std::pair<std::string, uint32_t>> chunks;   // read before the walk stops
        std::string message;
    };

    // The declared size and the number of data bytes are separate, so a case can build a chunk
    // whose header does not match its contents.
    const auto chunk = [] (const char* id, uint32_t size, size_t dataBytes)
    {
        ByteWriter w;
        w.fourCC (id).u32 (size);
        w.bytes.resize (w.bytes.size() + dataBytes, 0xAB);
        return w.bytes;
    };

    const auto join = [] (std::initializer_list<Bytes> parts)
    {
        Bytes out;
        for (const auto& p : parts)
            out.insert (out.end(), p.begin(), p.end());
        return out;
    };

    // A header takes eight bytes and odd data needs a pad byte. The padded case is 8 + 4 + 8 = 20
    // bytes long; an odd chunk of 3 ends at 11, with no room for its pad. A declared size of 9
    // would reach 17 in a list of 16. An end of 400 over a 12-byte buffer stops cleanly at the
    // buffer's end.
    const std::vector<Case> cases {
        { "empty list", {}, 0, {}, "" },
        { "two chunks, the first padded", join ({ chunk ("abcd", 3, 4), chunk ("efgh", 0, 0) }), 20, { { "abcd", 3 }, { "efgh", 0 } }, "" },
        { "odd chunk ending at the list end", chunk ("abcd", 3, 3), 11, {}, "RIFF chunk padding is truncated" },
        { "fewer than eight bytes", join ({ chunk ("abcd", 0, 0), Bytes (7) }), 15, { { "abcd", 0 } }, "RIFF chunk header is truncated" },
        { "size beyond the list", chunk ("abcd", 9, 8), 16, {}, "RIFF chunk extends past the file" },
        { "list end beyond the buffer", chunk ("abcd", 4, 4), 400, { { "abcd", 4 } }, "" },
        { "end inside the data", chunk ("abcd", 4, 4), 10, {}, "RIFF chunk extends past the file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ork::RiffReader reader { c.data.data(), c.data.size(), 0 };
        ork::RiffChunk found;
        // Starting with old text shows that a walk ending cleanly empties the message.
        std::string message = "stale";
        std::vector<std::pair<std::string, uint32_t>> chunks;

        while (ork::readRiffChunk (reader, c.end, found, message))
        {
            chunks.emplace_back (found.id, found.size);
            ASSERT_GE (found.data, c.data.data());
            ASSERT_LE (found.data + found.size, c.data.data() + c.data.size());
        }

        EXPECT_EQ (chunks, c.chunks);
        EXPECT_EQ (message, c.message);
    }
}

TEST (SoundFontNames, FixedFieldsBecomeUtf8Text)
{
    struct Case { Bytes field; std::string text; };
    // Text stops at the first zero byte or at the end of the field. Bytes that are valid UTF-8 are
    // kept, as in C2 A5; otherwise each high byte is read as Latin-1, so a lone A5 becomes C2 A5.
    // The split literal before "B" keeps the hex escape from absorbing that letter.
    const Case cases[] {
        { Bytes (20, 'A'), std::string (20, 'A') },
        { { 'F', 'l', 'u', 't', 'e', 0, 'x', 'y' }, "Flute" },
        { { 0x41, 0xA5 }, "A\xC2\xA5" },
        { { 0xA5, 0xA5 }, "\xC2\xA5\xC2\xA5" },
        { { 0xC2, 0xA5, 0x42 }, "\xC2\xA5" "B" },
        { { 0 }, "" },
        { {}, "" } };

    for (const auto& c : cases)
        EXPECT_EQ (ork::convertSoundFontName (c.field.data(), c.field.size()), c.text);
}
