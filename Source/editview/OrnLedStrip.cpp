/*
 * Accepts a PNG only when it is a vertical strip of square frames, and rebuilds it before the
 * framework decodes it. The size is read first from fixed header positions; then each chunk up to
 * the end marker is checked, the pixel data is inflated and measured, and a new file is written
 * from the accepted chunks. Decoding uses that rebuilt copy, not the bytes it was given. Reading
 * and storing files are passed on to helpers, and storing does not run these checks itself.
 */
#include "editview/OrnLedStrip.h"

#include "OrnCheckedCopy.h"

#include <array>

const char* const OrnLedStrip::refusedMessage = "正方形の画像を縦に2枚以上並べたPNGを指定してください。";
const char* const OrnLedStrip::saveFailedMessage = "LED画像を保存できませんでした。";
const char* const OrnLedStrip::deleteFailedMessage = "LED画像を削除できませんでした。";
const char* const OrnLedStrip::unreadableMessage = "ファイルを読み込めませんでした。";
const char* const OrnLedStrip::chooserUnreadableMessage =
    "ファイルを読み込めませんでした。iCloudのダウンロード状態とアクセス権を確認してください。";

namespace
{
uint32_t crcOf (const uint8_t* p, size_t n) noexcept
{
    // The CRC-32 that PNG chunks carry, one table entry per byte value, built on the first call.
    // Empty input gives 0.
    static const auto table = []
    {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();

    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

uint32_t adlerOf (const uint8_t* p, size_t n) noexcept
{
    // Adler-32, the checksum at the end of zlib data. Reducing at each step keeps both sums below
    // 65521, so each fits its 16 bits. The single byte 0x61 gives a = b = 98, that is 0x00620062.
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < n; ++i)
    {
        a = (a + p[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

/** Bits per pixel for a legal colour type and bit depth, 0 otherwise. */
int bitsPerPixel (int colourType, int depth) noexcept
{
    auto allowed = [depth] (std::initializer_list<int> depths) { return std::find (depths.begin(), depths.end(), depth) != depths.end(); };

    // The factor is the number of samples per pixel: type 6 at depth 8 gives 32 bits, type 3 at
    // depth 16 is not legal and gives 0.
    switch (colourType)
    {
        case 0: return allowed ({ 1, 2, 4, 8, 16 }) ? depth : 0;
        case 2: return allowed ({ 8, 16 }) ? depth * 3 : 0;
        case 3: return allowed ({ 1, 2, 4, 8 }) ? depth : 0;
        case 4: return allowed ({ 8, 16 }) ? depth * 2 : 0;
        case 6: return allowed ({ 8, 16 }) ? depth * 4 : 0;
        default: return 0;
    }
}
} // namespace

bool OrnLedStrip::sanitise (const void* data, size_t size, juce::MemoryBlock& checked)
{
    // Done first because it bounds width and height, on which the buffer size below depends.
    int width = 0, height = 0;
    if (! readStripSize (data, size, width, height))
        return false;

    const auto* bytes = static_cast<const uint8_t*> (data);
    const uint8_t* header = nullptr;
    bool palette = false, ended = false, dataEnded = false;
    juce::MemoryBlock compressed, paletteBody, transparency;
    bool hasTransparency = false;

    // Starts behind the 8-byte signature. The loop ends only at IEND or by refusing the data; the
    // length checks keep the position within the size, so the subtraction cannot wrap.
    for (size_t at = 8; ! ended;)
    {
        if (size - at < 12)
            return false;

        const uint32_t length = juce::ByteOrder::bigEndianInt (bytes + at);
        // Compared by subtraction, as adding 12 to a length near 2^32 could overflow. The 12 bytes
        // are length, type and checksum.
        if (length > size - at - 12)
            return false;

        const uint8_t* type = bytes + at + 4;
        const uint8_t* body = type + 4;

        // The checksum stands right behind the body and covers the type and the body, but not the
        // length.
        if (juce::ByteOrder::bigEndianInt (body + length) != crcOf (type, length + 4))
            return false;

        for (int i = 0; i < 4; ++i)
            if (! juce::CharacterFunctions::isLetter ((char) type[i]) || type[i] > 0x7f)
                return false;

        // Any bytes collected mean that the image data has begun; another kind of chunk after that
        // closes the run.
        const bool isData = std::memcmp (type, "IDAT", 4) == 0;
        if (! isData && ! compressed.isEmpty())
            dataEnded = true;
        else if (isData && dataEnded)
            return false;   // image data in more than one run

        if (std::memcmp (type, "IHDR", 4) == 0)
        {
            if (header != nullptr || length != 13)
                return false;
            header = body;
        }
        else if (header == nullptr)
        {
            return false;
        }
        else if (std::memcmp (type, "PLTE", 4) == 0)
        {
            // Three bytes per colour and at most 256 colours, hence 768. The palette must come
            // before both the transparency and the image data.
            if (palette || hasTransparency || length == 0 || length % 3 != 0 || length > 768 || ! compressed.isEmpty())
                return false;
            palette = true;
            paletteBody.append (body, length);
        }
        else if (std::memcmp (type, "tRNS", 4) == 0)
        {
            if (hasTransparency || ! compressed.isEmpty())
                return false;
            hasTransparency = true;
            transparency.append (body, length);
        }
        else if (isData)
        {
            compressed.append (body, length);
        }
        else if (std::memcmp (type, "IEND", 4) == 0)
        {
            ended = true;
        }
        else if ((type[0] & 0x20) == 0)
        {
            return false;   // an unknown chunk that a decoder may not skip
        }

        // Optional chunks with no branch above arrive here too: their checksum was tested, but
        // they are not kept for the rebuilt file.
        at += 12 + (size_t) length;
    }

    // The header is set by now, since any chunk ahead of it, even IEND, was refused.
    const int depth = header[8], colourType = header[9];
    const int bits = bitsPerPixel (colourType, depth);

    // Compression, filter method and interlacing all 0; a palette picture needs its palette.
    if (bits == 0 || header[10] != 0 || header[11] != 0 || header[12] != 0 || (colourType == 3 && ! palette)
        || compressed.getSize() < 6)
        return false;

    // Rows are rounded up to whole bytes and each has one filter byte in front. A 10 by 20 picture
    // at 1 bit has (10 + 7) / 8 = 2 bytes a row, so 3 * 20 = 60 in all.
    const size_t rowBytes = ((size_t) width * (size_t) bits + 7) / 8;
    const size_t expected = (rowBytes + 1) * (size_t) height;

    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream inflater (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    // The spare byte reveals data that is too long: the read then returns expected + 1. Data that
    // is too short fails the same comparison.
    juce::MemoryBlock rows (expected + 1);
    const auto got = (size_t) inflater.read (rows.getData(), (int) expected + 1);

    if (got != expected)
        return false;

    const auto* raw = static_cast<const uint8_t*> (rows.getData());
    const auto* tail = static_cast<const uint8_t*> (compressed.getData()) + compressed.getSize() - 4;

    if (juce::ByteOrder::bigEndianInt (tail) != adlerOf (raw, expected))
        return false;

    // The first byte of each row names its filter, and PNG defines only 0 to 4.
    for (int y = 0; y < height; ++y)
        if (raw[(size_t) y * (rowBytes + 1)] > 4)
            return false;

    if (hasTransparency)
    {
        // A palette picture may have one alpha byte per colour at most; grey needs one 2-byte
        // sample and RGB three. Types 4 and 6 carry their own alpha and may have none.
        const auto n = transparency.getSize();
        const bool fits = colourType == 3 ? (n > 0 && n <= paletteBody.getSize() / 3)
                        : colourType == 0 ? n == 2
                        : colourType == 2 ? n == 6
                        : false;
        if (! fits)
            return false;
    }

    // Reached only after all checks, so a refusal leaves the caller's block as it was. The input
    // must not lie in this same block: the signature and header are still read from it below.
    checked.reset();
    juce::MemoryOutputStream out (checked, false);
    out.write (bytes, 8);
    auto chunk = [&out] (const char* type, const void* body, size_t length)
    {
        // Type and body are joined because the checksum runs over both, while the length written
        // counts the body alone.
        juce::MemoryBlock typed (type, 4);
        typed.append (body, length);
        out.writeIntBigEndian ((int) length);
        out.write (typed.getData(), typed.getSize());
        out.writeIntBigEndian ((int) crcOf (static_cast<const uint8_t*> (typed.getData()), typed.getSize()));
    };
    chunk ("IHDR", header, 13);
    if (palette)
        chunk ("PLTE", paletteBody.getData(), paletteBody.getSize());
    if (hasTransparency)
        chunk ("tRNS", transparency.getData(), transparency.getSize());
    // Image data that was spread over several chunks goes out as one.
    chunk ("IDAT", compressed.getData(), compressed.getSize());
    chunk ("IEND", nullptr, 0);
    // Trims the block to the bytes written before the caller sees it.
    out.flush();
    return true;
}

bool OrnLedStrip::readStripSize (const void* data, size_t size, int& width, int& height)
{
    static const uint8_t signature[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    const auto* bytes = static_cast<const uint8_t*> (data);

    // Signature (8), then the first chunk: length (4), "IHDR" (4), width (4), height (4).
    if (bytes == nullptr || size < 24 || std::memcmp (bytes, signature, 8) != 0
        || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return false;

    const auto w = juce::ByteOrder::bigEndianInt (bytes + 16);
    const auto h = juce::ByteOrder::bigEndianInt (bytes + 20);

    // The zero test comes before the division. For a width of 32, a height of 96 gives three
    // frames; 32 is a single frame and 80 leaves 16 over, so both are refused.
    if (w == 0 || w > (uint32_t) maxWidth || h > (uint32_t) maxHeight || h <= w || h % w != 0)
        return false;

    // Set only on success; after a refusal the caller's values are unchanged.
    width = (int) w;
    height = (int) h;
    return true;
}

juce::Image OrnLedStrip::decode (const juce::MemoryBlock& data)
{
    int width = 0, height = 0;

    juce::MemoryBlock checked;

    if (! readStripSize (data.getData(), data.getSize(), width, height)
        || ! sanitise (data.getData(), data.getSize(), checked))
        return {};

    juce::MemoryInputStream in (checked, false);
    auto image = juce::PNGImageFormat().decodeImage (in);

    // The decoder's result must match the size read from the header, so frames can be cut at
    // multiples of the width.
    if (! image.isValid() || image.getWidth() != width || image.getHeight() != height)
        return {};

    return image;
}

OrnLedStrip::FileRead OrnLedStrip::readFile (const juce::File& file, juce::MemoryBlock& data)
{
    return OrnRegularFile::readWhole (file, data, maxFileBytes);
}

bool OrnLedStrip::store (const juce::MemoryBlock& data, const juce::File& target)
{
    // Only success or failure is passed on; the reason held in the result is dropped.
    return OrnCheckedCopy::writeData (data.getData(), data.getSize(), target).wasOk();
}
