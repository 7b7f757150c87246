/*
 * Walks through bytes one UTF-8 sequence at a time, with sequenceLength as the one judge of what
 * is well formed. The strict path checks the text up to its first zero byte, then builds the
 * string or refuses it; the lossy path copies the sound stretches and replaces the bytes between
 * them.
 */
#include "OrnUtf8.h"

#include <cstring>

size_t OrnUtf8::sequenceLength (const unsigned char* s, size_t available) noexcept
{
    if (available == 0)
        return 0;

    const auto b0 = s[0];

    if (b0 < 0x80)
        return 1;

    // The second byte's allowed range rules out overlong forms, surrogates and code points
    // beyond U+10FFFF (the table of well-formed byte sequences of the Unicode standard).
    size_t length = 0;
    // E0 80 80, an overlong form, fails because the second byte after E0 must be at least A0; ED
    // A0 80, a surrogate, fails because after ED it may be at most 9F.
    unsigned char lo = 0x80, hi = 0xBF;

    if (b0 >= 0xC2 && b0 <= 0xDF)       length = 2;
    else if (b0 == 0xE0)                { length = 3; lo = 0xA0; }
    else if (b0 == 0xED)                { length = 3; hi = 0x9F; }
    else if (b0 >= 0xE1 && b0 <= 0xEF)  length = 3;
    else if (b0 == 0xF0)                { length = 4; lo = 0x90; }
    else if (b0 >= 0xF1 && b0 <= 0xF3)  length = 4;
    else if (b0 == 0xF4)                { length = 4; hi = 0x8F; }
    else                                return 0;

    // The length is tested before s[1] is read, so a lead byte at the end of the buffer is refused
    // without reading past it.
    if (available < length || s[1] < lo || s[1] > hi)
        return 0;

    for (size_t i = 2; i < length; ++i)
        if ((s[i] & 0xC0) != 0x80)
            return 0;

    return length;
}

bool OrnUtf8::isValid (const void* data, size_t size) noexcept
{
    const auto* s = static_cast<const unsigned char*> (data);

    for (size_t i = 0; i < size;)
    {
        const auto n = sequenceLength (s + i, size - i);

        if (n == 0)
            return false;

        i += n;
    }

    return true;
}

bool OrnUtf8::decode (const void* data, size_t size, juce::String& text)
{
    text = {};

    if (data == nullptr || size == 0)
        return true;

    const auto* s = static_cast<const char*> (data);
    const auto* zero = static_cast<const char*> (std::memchr (s, 0, size));
    const auto length = zero != nullptr ? (size_t) (zero - s) : size;

    if (! isValid (s, length))
        return false;

    if (length > 0)
        text = juce::String (juce::CharPointer_UTF8 (s), juce::CharPointer_UTF8 (s + length));

    return true;
}

juce::String OrnUtf8::decodeLossy (const void* data, size_t size)
{
    if (data == nullptr)
        return {};

    const auto* s = static_cast<const unsigned char*> (data);
    juce::String text;

    for (size_t i = 0; i < size && s[i] != 0;)
    {
        const auto n = sequenceLength (s + i, size - i);

        if (n == 0)
        {
            text += juce::String::charToString ((juce::juce_wchar) 0xFFFD);
            // Only one byte is skipped, so a sound character behind a broken lead byte survives:
            // C3 41 gives U+FFFD, then A.
            ++i;
            continue;
        }

        size_t end = i + n;

        // Extends the run over all sound sequences that follow, so it is appended in one piece.
        while (end < size && s[end] != 0)
        {
            const auto m = sequenceLength (s + end, size - end);

            if (m == 0)
                break;

            end += m;
        }

        text += juce::String (juce::CharPointer_UTF8 ((const char*) s + i), juce::CharPointer_UTF8 ((const char*) s + end));
        i = end;
    }

    return text;
}
