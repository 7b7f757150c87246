/*
 * Turns a list of paths into a small text file and back, and accepts a file only as a whole.
 * Writing filters the list first, escapes each path that is left and puts their count in the
 * header. Reading checks the header and then line after line, and yields nothing at the first
 * thing that does not fit. Both directions apply the same path and length limits, so that a
 * written file is accepted again. No state is kept between calls.
 */
#include "BxPendingUploads.h"
#include "BxAtomicFile.h"
#include "BxCloudPath.h"
#include "OrnRegularFile.h"

#include <cstring>
#include <optional>
#include <set>

namespace bxjuce
{

namespace
{
const juce::String headerStart ("bxjuce pending uploads 1 ");
constexpr size_t maxHeaderBytes = 64;

// Fixed ASCII ranges rather than isalnum, so that the locale cannot change the form. '%' is not
// among them: in a path it becomes %25, and in a line it can only start an escape.
bool isPlain (unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '-' || c == '.' || c == '_' || c == '/' || c == '~';
}

// Takes only the upper-case digits that escapeLine writes; 'c' gives -1, so pathOfLine refuses
// "%c3".
int hexValue (char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/** Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. */
bool isUtf8 (const std::string& s) noexcept
{
    for (size_t i = 0; i < s.size();)
    {
        const auto c = (unsigned char) s[i];
        size_t extra = 0;
        juce::uint32 value = 0, minimum = 0;

        if (c < 0x80)                { ++i; continue; }
        if ((c & 0xe0) == 0xc0)      { extra = 1; value = c & 0x1fu; minimum = 0x80; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; value = c & 0x0fu; minimum = 0x800; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; value = c & 0x07u; minimum = 0x10000; }
        else return false;

        // A lone C3 as the last byte has i + 1 equal to the size and is refused before the loop
        // reads beyond the end.
        if (i + extra >= s.size())
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = (unsigned char) s[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            // Each following byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            value = (value << 6) | (next & 0x3fu);
        }

        // C0 80 decodes to 0, below the minimum of 0x80 for two bytes; ED A0 80 decodes to 0xD800,
        // a surrogate.
        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

juce::String escapeLine (const juce::String& path)
{
    static const char digits[] = "0123456789ABCDEF";
    juce::String line;
    const auto* p = path.toRawUTF8();

    for (; *p != 0; ++p)
    {
        // Where char is signed, a byte such as C3 would be negative and c >> 4 no valid index. As
        // unsigned it gives 12 and 3, hence "%C3".
        const auto c = (unsigned char) *p;

        if (isPlain (c))
            line << (char) c;
        else
            line << '%' << digits[c >> 4] << digits[c & 15];
    }

    return line;
}

/** The path a line names, or nothing when the line is not one that format writes. */
std::optional<juce::String> pathOfLine (const char* line, size_t length)
{
    if (length == 0 || length > (size_t) BxPendingUploads::maxLineBytes)
        return {};

    std::string decoded;
    decoded.reserve (length);

    for (size_t i = 0; i < length; ++i)
    {
        const auto c = (unsigned char) line[i];

        if (isPlain (c))
        {
            decoded += (char) c;
            continue;
        }

        // Both digits must lie within the line: in "%2" i + 2 equals the length, so the line is
        // refused.
        if (c != '%' || i + 2 >= length)
            return {};

        const int high = hexValue (line[i + 1]), low = hexValue (line[i + 2]);

        // "%00" is refused because a zero byte would end the path early.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return {};

        decoded += (char) (high * 16 + low);
        i += 2;
    }

    // Checked only once the whole line is decoded, since one character can be spread over several
    // escapes.
    if (! isUtf8 (decoded))
        return {};

    const auto path = juce::String::fromUTF8 (decoded.data(), (int) decoded.size());
    juce::StringArray parts;

    // Only the form that a save queues is kept: a path that names nothing, would leave the
    // cache root, or is not in its joined form marks the file as damaged.
    if (! BxCloudPath::split (path, parts) || parts.isEmpty() || parts.joinIntoString ("/") != path)
        return {};

    return path;
}

/** The paths that the file keeps: valid, in joined form, each once, at most maxPaths. */
juce::StringArray keptLines (const juce::StringArray& paths)
{
    juce::StringArray lines;
    std::set<juce::String> seen;

    for (const auto& path : paths)
    {
        // Counts the lines kept, not the paths looked at, so skipped entries use up no room.
        if (lines.size() >= BxPendingUploads::maxPaths)
            break;

        juce::StringArray parts;

        if (! BxCloudPath::split (path, parts) || parts.isEmpty() || parts.joinIntoString ("/") != path)
            continue;

        const auto line = escapeLine (path);

        // The escaped length is what counts: 683 bytes that all need escaping make 2049
        // characters, one too many. The line is pure ASCII, so characters and bytes are the same
        // number.
        if (line.length() <= BxPendingUploads::maxLineBytes && seen.insert (path).second)
            lines.add (line);
    }

    return lines;
}
} // namespace

juce::StringArray BxPendingUploads::parse (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > (size_t) maxFileBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto* end = bytes + size;
    // The search stops at the end of the data or after 64 bytes, whichever comes first, so a file
    // without line feeds is given up early.
    const auto* headerEnd = static_cast<const char*> (std::memchr (bytes, '\n', juce::jmin (size, maxHeaderBytes)));

    if (headerEnd == nullptr)
        return {};

    const auto headerLength = (size_t) (headerEnd - bytes);
    const auto startLength = (size_t) headerStart.length();

    // Leaves one to four characters for the count, so the sum below cannot pass 9999 or overflow.
    if (headerLength <= startLength || headerLength > startLength + 4
        || std::memcmp (bytes, headerStart.toRawUTF8(), startLength) != 0)
        return {};

    int count = 0;

    for (auto* d = bytes + startLength; d < headerEnd; ++d)
    {
        if (*d < '0' || *d > '9')
            return {};

        count = count * 10 + (*d - '0');
    }

    if (count > maxPaths)
        return {};

    juce::StringArray paths;
    std::set<juce::String> seen;

    for (auto* line = headerEnd + 1; line < end;)
    {
        const auto* lineEnd = static_cast<const char*> (std::memchr (line, '\n', (size_t) (end - line)));

        // A last line without its line feed is a file cut short.
        if (lineEnd == nullptr || paths.size() >= count)
            return {};

        const auto path = pathOfLine (line, (size_t) (lineEnd - line));

        // The set holds decoded paths, so two lines that spell one path differently still count as
        // a duplicate.
        if (! path || ! seen.insert (*path).second)
            return {};

        paths.add (*path);
        line = lineEnd + 1;
    }

    // Too many lines were refused in the loop; this catches too few, as in a file cut off just
    // after a line feed.
    if (paths.size() != count)
        return {};

    return paths;
}

juce::MemoryBlock BxPendingUploads::format (const juce::StringArray& paths)
{
    // The header's count is taken from the filtered list; with the caller's own count, one skipped
    // path would make parse refuse the file.
    const auto lines = keptLines (paths);
    juce::MemoryOutputStream out;
    out << headerStart << lines.size() << "\n";

    for (const auto& line : lines)
        out << line << "\n";

    return out.getMemoryBlock();
}

juce::StringArray BxPendingUploads::read (const juce::File& file)
{
    // A pipe in its place would hold the reader in the open.
    juce::MemoryBlock data;

    if (OrnRegularFile::readWhole (file, data, maxFileBytes) != OrnRegularFile::Read::read)
        return {};

    return parse (data.getData(), data.getSize());
}

bool BxPendingUploads::write (const juce::File& file, const juce::StringArray& paths)
{
    // Tests the filtered list, so paths that are all unusable also delete the file. Deleting a
    // file that does not exist counts as success.
    if (keptLines (paths).isEmpty())
        return file.deleteFile();

    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

    const auto data = format (paths);
    return BxAtomicFile::replace (file, data.getData(), data.getSize(), 0600);
}

} // namespace bxjuce
