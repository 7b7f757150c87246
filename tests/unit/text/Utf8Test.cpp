#include <gtest/gtest.h>

#include "OrnUtf8.h"

#include <string>

namespace
{
struct Utf8Case
{
    const char* what;
    std::string bytes;
    bool valid;
};

const Utf8Case utf8Cases[] = {
    { "empty", "", true },
    { "ASCII", "Reed 1", true },
    { "two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB7", true },
    { "largest code point", "\xF4\x8F\xBF\xBF", true },
    { "zero byte inside", std::string ("a\0b", 3), true },
    { "lone lead byte at the end", "abc\xCC", false },
    { "lead byte before ASCII", "\xCC" "a", false },
    { "stray continuation byte", "a\x80", false },
    { "three-byte sequence cut short", "\xE2\x82", false },
    { "four-byte sequence cut short", "\xF0\x9F\x8E", false },
    { "overlong two bytes", "\xC0\x80", false },
    { "overlong three bytes", "\xE0\x80\xAF", false },
    { "overlong four bytes", "\xF0\x80\x80\xAF", false },
    { "surrogate", "\xED\xA0\x80", false },
    { "above U+10FFFF", "\xF4\x90\x80\x80", false },
    { "no lead byte F5 or above", "\xF5\x80\x80\x80", false },
    { "Latin-1 yen sign", "\xA5", false },
};
} // namespace

TEST (Utf8, WellFormedSequencesOnly)
{
    for (const auto& c : utf8Cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (OrnUtf8::isValid (c.bytes.data(), c.bytes.size()), c.valid);

        juce::String text ("left over");
        EXPECT_EQ (OrnUtf8::decode (c.bytes.data(), c.bytes.size(), text), c.valid);

        if (c.valid)
            EXPECT_EQ (text, juce::String::fromUTF8 (c.bytes.c_str()));
        else
            EXPECT_TRUE (text.isEmpty());
    }
}

TEST (Utf8, DecodeStopsAtTheFirstZeroByte)
{
    juce::String text;
    ASSERT_TRUE (OrnUtf8::decode ("ab\0\xCC", 4, text));
    EXPECT_EQ (text, "ab");
}

TEST (Utf8, LossyDecodingMarksEachBadByteAndKeepsTheRest)
{
    struct Case { std::string bytes; const wchar_t* expected; };
    const Case cases[] = {
        { "Reed", L"Reed" },
        { "Caf\xC3\xA9", L"Caf\u00e9" },
        { "Flute\xCC", L"Flute\ufffd" },
        { "\xA5" "100", L"\ufffd" L"100" },
        { "a\xE2\x82z", L"a\ufffd\ufffdz" },
        { std::string ("ok\0\xCC", 4), L"ok" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OrnUtf8::decodeLossy (c.bytes.data(), c.bytes.size()), juce::String (c.expected)) << c.bytes;
}

// The reason for a check of our own: the framework's string keeps a lone lead byte as it is, so
// every later step over it (length, comparison, copy) skips the terminator after it and reads on
// past the string's memory; and the framework's own test of such bytes lets them pass.
TEST (Utf8, FrameworkKeepsALoneLeadByteBeforeTheTerminator)
{
    const char bytes[] = { 'a', (char) 0xCC };
    const auto text = juce::String::fromUTF8 (bytes, 2);

    EXPECT_STREQ (text.toRawUTF8(), "a\xCC");
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), 3));
    EXPECT_FALSE (OrnUtf8::isValid (text.toRawUTF8(), 2));
}
