#include "OrnTextFile.h"

#include "OrnRegularFile.h"
#include "OrnUtf8.h"

#include <cstdio>
#include <cstring>

OrnTextFile::Status OrnTextFile::read (const juce::File& file, juce::String& text, juce::int64 maxBytes, juce::String* reason)
{
    text = {};

    if (! file.existsAsFile())
        return Status::missing;

    if (! OrnRegularFile::isRegular (file))
        return Status::damaged;

    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        // Gone between the two looks: as missing as before.
        if (! file.existsAsFile())
            return Status::missing;

        if (reason != nullptr)
            *reason = in.getStatus().getErrorMessage();

        return Status::unreadable;
    }

    const auto size = in.getTotalLength();

    if (size < 0 || size > maxBytes)
        return Status::damaged;

    juce::MemoryBlock bytes;

    if (size > 0 && (in.readIntoMemoryBlock (bytes, (ssize_t) size) != (size_t) size || ! in.isExhausted()))
        return Status::damaged;

    return decode (bytes.getData(), bytes.getSize(), text) ? Status::ok : Status::damaged;
}

bool OrnTextFile::decode (const void* data, size_t size, juce::String& text)
{
    text = {};
    const auto* s = static_cast<const char*> (data);

    if (size >= 3 && std::memcmp (s, "\xEF\xBB\xBF", 3) == 0)
    {
        s += 3;
        size -= 3;
    }

    // A zero byte has no place in a text file; the framework's strings would end there.
    if (size > 0 && std::memchr (s, 0, size) != nullptr)
        return false;

    return OrnUtf8::decode (s, size, text);
}

namespace
{
    /** Walks the XML markup just far enough to see its structure. */
    class XmlScan
    {
    public:
        explicit XmlScan (const juce::String& source) : p (source.toRawUTF8()) {}

        bool run()
        {
            while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
                ++p;

            // The declaration is the one processing instruction the framework's reader expects.
            if (startsWith ("<?xml") && ! skipPast ("?>"))
                return false;

            // The reader and this scan may disagree about where a damaged tag or attribute ends,
            // so the two bounds that keep the reader safe are taken on the raw text as well: no
            // "<?" at all (wherever the reader would take it for an instruction inside an element
            // it loops), and no more element starts than the reader could nest on a stack.
            if (std::strstr (p, "<?") != nullptr || countElementStarts() > OrnTextFile::maxElements)
                return false;

            int depth = 0;

            while (*p != 0)
            {
                if (*p != '<')
                {
                    ++p;
                    continue;
                }

                if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (p[1] == '?' || p[1] == '!')
                {
                    return false;
                }
                else if (p[1] == '/')
                {
                    if (--depth < 0 || ! skipTag())
                        return false;
                }
                else
                {
                    bool selfClosing = false;

                    if (! skipTag (&selfClosing))
                        return false;

                    if (! selfClosing && ++depth > OrnTextFile::maxNesting)
                        return false;
                }
            }

            return true;
        }

    private:
        const char* p;

        bool startsWith (const char* s) const { return std::strncmp (p, s, std::strlen (s)) == 0; }

        int countElementStarts() const
        {
            int n = 0;

            for (const auto* s = p; *s != 0; ++s)
                if (s[0] == '<' && s[1] != '/' && s[1] != '!' && s[1] != '?')
                    ++n;

            return n;
        }

        bool skipPast (const char* s)
        {
            const auto* found = std::strstr (p, s);

            if (found == nullptr)
                return false;

            p = found + std::strlen (s);
            return true;
        }

        bool skipTag (bool* selfClosing = nullptr)
        {
            char previous = 0;

            for (++p; *p != 0; ++p)
            {
                if (*p == '"' || *p == '\'')
                {
                    const auto* close = std::strchr (p + 1, *p);

                    if (close == nullptr)
                        return false;

                    p = close;
                }
                else if (*p == '<')
                {
                    return false;
                }
                else if (*p == '>')
                {
                    if (selfClosing != nullptr)
                        *selfClosing = previous == '/';

                    ++p;
                    return true;
                }

                previous = *p;
            }

            return false;
        }
    };
}

bool OrnTextFile::isSafeXml (const juce::String& text)
{
    return XmlScan (text).run();
}

bool OrnTextFile::isSafeJson (const juce::String& text)
{
    enum class NumberPart { none, integer, fraction, exponent };
    auto part = NumberPart::none;
    int depth = 0, digits = 0;
    bool inString = false;

    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (c == '\\' && p[1] != 0)
                ++p;
            else if (c == '"')
                inString = false;

            continue;
        }

        // The reader takes whatever follows a minus sign (white space skipped) for the first digit.
        if (c == '-' && ! (p[1] >= '0' && p[1] <= '9'))
            return false;

        // The digits before a number's fraction are gathered in a 64-bit integer, those of its
        // exponent in an int; the fraction's are not gathered.
        if (c >= '0' && c <= '9')
        {
            if (part != NumberPart::fraction && ++digits > (part == NumberPart::exponent ? maxExponentDigits : maxDigits))
                return false;
        }
        else if (c == '.' && part == NumberPart::integer)
        {
            part = NumberPart::fraction;
        }
        else if ((c == 'e' || c == 'E') && part != NumberPart::none && part != NumberPart::exponent)
        {
            part = NumberPart::exponent;
            digits = 0;
        }
        else if (! ((c == '+' || c == '-') && (part == NumberPart::exponent || part == NumberPart::none)))
        {
            part = NumberPart::none;
            digits = 0;
        }

        if (c >= '0' && c <= '9' && part == NumberPart::none)
            part = NumberPart::integer;

        if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxNesting)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> OrnTextFile::parseXml (const juce::String& text)
{
    if (! isSafeXml (text))
        return nullptr;

    return juce::XmlDocument::parse (text);
}

bool OrnTextFile::parseJson (const juce::String& text, juce::var& result)
{
    result = juce::var();
    return isSafeJson (text) && juce::JSON::parse (text, result).wasOk();
}

juce::var OrnTextFile::parseJson (const juce::String& text)
{
    return isSafeJson (text) ? juce::JSON::parse (text) : juce::var();
}

OrnTextFile::Status OrnTextFile::readXml (const juce::File& file, std::unique_ptr<juce::XmlElement>& result, juce::String* reason)
{
    result.reset();
    juce::String text;
    const auto status = read (file, text, defaultMaxBytes, reason);

    if (status != Status::ok)
        return status;

    result = parseXml (text);
    return result != nullptr ? Status::ok : Status::damaged;
}

OrnTextFile::Status OrnTextFile::readJson (const juce::File& file, juce::var& result, juce::String* reason)
{
    result = juce::var();
    juce::String text;
    const auto status = read (file, text, defaultMaxBytes, reason);

    if (status != Status::ok)
        return status;

    return parseJson (text, result) ? Status::ok : Status::damaged;
}

juce::File OrnTextFile::setAside (const juce::File& file, const juce::String& what)
{
    const auto target = file.getSiblingFile (file.getFileName() + ".damaged").getNonexistentSibling (false);

    // A rename within the folder and nothing else: the framework's move would fall back to a
    // copy whose short write it does not see, and then delete the original.
   #if JUCE_WINDOWS
    const bool moved = ::_wrename (file.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer()) == 0;
   #else
    const bool moved = std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
   #endif

    if (! moved)
    {
        juce::Logger::writeToLog ("ORK8810: " + what + " " + file.getFullPathName() + " is damaged and could not be set aside");
        return {};
    }

    juce::Logger::writeToLog ("ORK8810: " + what + " " + file.getFullPathName() + " is damaged; set aside as " + target.getFileName());
    return target;
}
