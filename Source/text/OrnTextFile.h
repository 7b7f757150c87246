#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way the product reads its text files (settings, SoundFont lists, scripts, tokens) and
    parses text from outside as XML or JSON.

    The framework's XML reader runs over a buffer's end on malformed UTF-8, loops forever on a
    processing instruction inside an element, and both its XML and JSON readers recurse once per
    nesting level. Every text here is checked first: bounded in size, well-formed UTF-8, and for
    XML and JSON a scan that refuses what those readers cannot survive. A text that fails is
    damaged; callers keep their defaults and set the file aside. */
class OrnTextFile
{
public:
    /** Larger than any text file the product writes by orders of magnitude. */
    static constexpr juce::int64 defaultMaxBytes = 4 * 1024 * 1024;
    /** Deeper than anything the product writes; far shallower than a stack can take. */
    static constexpr int maxNesting = 64;
    /** More elements than any XML file the product writes (its settings file has four). */
    static constexpr int maxElements = 1024;

    enum class Status
    {
        missing,    ///< no such file: nothing to set aside
        ok,
        damaged,    ///< too large, not UTF-8, not parsable, or no regular file (a pipe, a device)
        unreadable  ///< there, but it could not be opened (its permissions, another program holding it):
                    ///< callers neither set it aside nor save over it
    };

    /** The file's text (a UTF-8 byte order mark dropped). An empty file is ok and empty. When the
        file is unreadable and reason is given, it receives the system's words for why. */
    static Status read (const juce::File& file, juce::String& text, juce::int64 maxBytes = defaultMaxBytes,
                        juce::String* reason = nullptr);

    /** Bytes as text under the same rules as read. */
    static bool decode (const void* data, size_t size, juce::String& text);

    /** Parses XML text; nullptr when it is refused by the scan or by the parser. */
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

    /** Parses JSON text (an object or array at the top, as the framework's checked parser takes). */
    static bool parseJson (const juce::String& text, juce::var& result);

    /** The parsed value of JSON text from a peer (a server's reply), void when it is refused. */
    static juce::var parseJson (const juce::String& text);

    /** True when the text's XML can be given to the framework's parser: no "<?" after the
        leading declaration, no document type (its entities), every tag, comment and CDATA
        section closed, nesting no deeper than maxNesting and no more than maxElements
        elements. */
    static bool isSafeXml (const juce::String& text);

    /** True when no array or object in the JSON text nests deeper than maxNesting and no number has
        more than maxDigits digits before its fraction or more than maxExponentDigits in its
        exponent, and every minus sign is followed by a digit: the framework's reader gathers
        those digits in a 64-bit integer and an int, and overflows (it takes whatever follows a
        minus sign for a digit). */
    static bool isSafeJson (const juce::String& text);

    static constexpr int maxDigits = 18;
    static constexpr int maxExponentDigits = 9;

    static Status readXml (const juce::File& file, std::unique_ptr<juce::XmlElement>& result, juce::String* reason = nullptr);
    static Status readJson (const juce::File& file, juce::var& result, juce::String* reason = nullptr);

    /** Renames a damaged file to a free "<name>.damaged…" sibling, so the next save does not
        overwrite what the user may still want, and writes a log line. Returns the new file
        (juce::File() when the rename failed; the file is then left as it was). */
    [[nodiscard]] static juce::File setAside (const juce::File& file, const juce::String& what);

    OrnTextFile() = delete;
};
