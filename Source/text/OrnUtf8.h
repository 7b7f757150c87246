#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Checks bytes from outside (files, states, SysEx) as UTF-8 before they become a juce::String.

    The framework's string code trusts that its text is well formed: a lead byte whose
    continuation bytes are missing, at the end of a buffer, makes it read past the buffer. */
struct OrnUtf8
{
    /** True when every byte belongs to a well-formed UTF-8 sequence: no stray continuation byte,
        no cut-short, overlong or surrogate sequence, nothing above U+10FFFF. A zero byte is an
        ordinary character here; callers decide what it means. */
    static bool isValid (const void* data, size_t size) noexcept;

    /** The text of bytes that must be UTF-8 (JSON blocks, settings): false, with text left
        empty, when they are not. Text ends at the first zero byte, as a C string would. */
    static bool decode (const void* data, size_t size, juce::String& text);

    /** For text that is shown but never parsed (names): each byte that is not part of a
        well-formed sequence becomes U+FFFD. Stops at the first zero byte. */
    static juce::String decodeLossy (const void* data, size_t size);

    /** The length of the well-formed sequence starting at data[0], or 0 when there is none. */
    static size_t sequenceLength (const unsigned char* data, size_t available) noexcept;

    OrnUtf8() = delete;
};
