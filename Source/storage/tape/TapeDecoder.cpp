/*
 * Turns a tape recording of a program bank into the bank's bytes. decodeTapeRecording() sends
 * RIFF/WAVE data through readTapeWav() and decodeTapeDump(), which hold all samples in memory, and
 * anything else to decodeTapeAudio(), which streams it in blocks. Both routes first measure the
 * level of the whole recording, because the demodulators need the crossing threshold from the
 * start. They then run the DecodePasses and let acceptCandidate() judge the best result. A failure
 * puts its reason in the error text and leaves a non-null dump zeroed.
 */
#include "TapeDecoder.h"
#include "TapeDemodulator.h"
#include "TapeDump.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    constexpr int minimumSampleRate = 8000;
    constexpr size_t minimumSamples = 1000;
    // A candidate scoring below this is still accepted when it contains one of the known names.
    constexpr int acceptScore = 80;
    constexpr int minimumNames = 16;

    // Each name found adds 50 points in scoreTapeDump(), and a single one is enough to get past
    // the score limit in acceptCandidate().
    const char* const knownNames[] = { "PLOX", "SKAV", "FLUTE", "TRUMPET", "SAX", "HORN", "BASS", "ZANTH" };

    uint32_t readLE32 (const uint8_t* p) noexcept
    {
        // Built up byte by byte, so neither the host's byte order nor the pointer's alignment
        // matters.
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    uint16_t readLE16 (const uint8_t* p) noexcept
    {
        return (uint16_t) (p[0] | (p[1] << 8));
    }

    bool isLetter (uint8_t c) noexcept       { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    bool isPrintable (uint8_t c) noexcept    { return c >= 32 && c <= 126; }

    // One unprintable byte rules a name out, and at least one letter is required, so a field of
    // nothing but spaces or digits does not count.
    bool isPlausibleName (const uint8_t* name) noexcept
    {
        bool letter = false;

        for (int k = 0; k < TapeBankDump::nameLength; ++k)
        {
            if (! isPrintable (name[k]))
                return false;

            letter = letter || isLetter (name[k]);
        }

        return letter;
    }

    bool contains (const uint8_t* bytes, size_t size, const char* text) noexcept
    {
        const size_t n = std::strlen (text);
        // The length is passed explicitly because the dump is raw bytes that may contain zeros; a
        // match can start at any offset and is case sensitive.
        return std::search (bytes, bytes + size, text, text + n) != bytes + size;
    }

    bool containsKnownName (const uint8_t* bytes) noexcept
    {
        for (auto* name : knownNames)
            if (contains (bytes, (size_t) TapeBankDump::size, name))
                return true;

        return false;
    }

    int16_t toSample (float f) noexcept
    {
        // The limit comes before the cast because a float outside the 16-bit range cannot be
        // converted reliably: 1.5 would give about 49150 and is held at 32767.
        return (int16_t) juce::jlimit (-32768.0f, 32767.0f, f * 32767.0f);
    }

    /** Noise riding on the tone makes extra zero crossings where the tone passes zero slowly;
        a crossing is therefore counted only once the signal has swung clearly to the other side
        since the last one. "Clearly" is a fifth of the tone's level (the 99th percentile of the
        sample magnitudes over the whole recording), far less than the swing of any tape tone. */
    class LevelHistogram
    {
    public:
        void add (const int16_t* s, size_t n)
        {
            for (size_t i = 0; i < n; ++i)
                ++counts[(size_t) std::abs ((int) s[i])];

            total += n;
        }

        uint64_t sampleCount() const noexcept { return total; }

        double crossingHysteresis() const
        {
            // Walks up from silence to the level that 99 percent of the samples do not exceed, so
            // a few loud clicks cannot raise the threshold. With 1000 samples the rank is 990; if
            // that is reached at level 10000, the result is 2000. With no samples the rank is 0
            // and the result is 0.
            const uint64_t rank = total - total / 100;
            uint64_t seen = 0;

            for (size_t level = 0; level < counts.size(); ++level)
            {
                seen += counts[level];

                if (seen >= rank)
                    return 0.2 * (double) level;
            }

            return 0.0;
        }

    private:
        // The parentheses matter: braces around the two numbers would make a vector of two
        // elements instead of 32769 zeros.
        std::vector<uint64_t> counts = std::vector<uint64_t> (32769, 0);
        uint64_t total = 0;
    };

    // Gives the first reason to refuse the input, or null when decoding can go ahead.
    const char* argumentError (uint64_t count, int sampleRate, const TapeDecodeOptions& options)
    {
        if (count < minimumSamples || sampleRate < minimumSampleRate)
            return "PCM too short or sample rate too low";

        // Written as a negated comparison so that NaN is refused along with zero and negative
        // values.
        if (! (options.period_threshold_us > 0.0f))
            return "period_threshold_us must be positive";

        if (options.stop_bits != 1 && options.stop_bits != 2)
            return "stop_bits must be 1 or 2";

        return nullptr;
    }

    /** The passes of one call, rising first, fed with the same samples side by side. */
    class DecodePasses
    {
    public:
        DecodePasses (int sampleRate, const TapeDecodeOptions& options, double hysteresis)
        {
            // Microseconds to seconds, so 500 becomes 0.0005.
            const double threshold = (double) options.period_threshold_us * 0.000001;

            for (const bool rising : { true, false })
                if (options.polarity != (rising ? 2 : 1))
                    passes.emplace_back ((double) sampleRate, threshold, options.stop_bits, hysteresis, rising);
        }

        void push (const int16_t* samples, size_t count)
        {
            for (auto& pass : passes)
                pass.push (samples, count);
        }

        TapeCandidate best() const
        {
            // One candidate is offered to each pass in turn, so the result takes all of them into
            // account.
            TapeCandidate candidate;

            for (const auto& pass : passes)
                pass.offerTo (candidate);

            return candidate;
        }

    private:
        std::vector<TapeDemodulator> passes;
    };

    /** Checks the best candidate as a dump and copies it out when it passes. */
    bool acceptCandidate (const TapeCandidate& candidate, uint8_t* dump, juce::String& error)
    {
        // Clears the dump on each refusal, so a caller who ignores the result does not find old or
        // half-checked data in it.
        auto fail = [&] (const char* reason)
        {
            std::memset (dump, 0, (size_t) TapeBankDump::size);
            error = reason;
            return false;
        };

        if (! candidate.found)
            return fail ("could not decode FSK stream");

        const uint8_t* b = candidate.bytes.data();

        if (b[0] != TapeBankDump::magic)
            return fail ("missing bank magic AA");

        if (b[1] > 36)
            return fail ("invalid first-patch FREQ byte");

        int names = 0;

        for (int i = 0; i < TapeBankDump::numPrograms; ++i)
        {
            const uint8_t* name = b + TapeBankDump::nameOffset (i);

            // A name field filled with 0x55 ends the count. This test has to come before
            // isPlausibleName(), because 0x55 is the letter U and such a field would pass as a
            // name. An implausible name, by contrast, is skipped and the count goes on.
            if (std::all_of (name, name + TapeBankDump::nameLength, [] (uint8_t c) { return c == 0x55; }))
                break;

            if (isPlausibleName (name))
                ++names;
        }

        if (names < minimumNames)
            return fail ("too few patch names at fixed layout");

        // A score of 60 passes with a known name in the bytes and fails without one.
        if (candidate.score < acceptScore && ! containsKnownName (b))
            return fail ("low confidence decode score");

        std::memcpy (dump, b, (size_t) TapeBankDump::size);
        error = {};
        return true;
    }

    /** Reads a recording in blocks of mono 16-bit samples, each block handed to use before the
        next is read. */
    class TapeAudioBlocks
    {
    public:
        TapeAudioBlocks (const void* data, size_t size)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();

            // The stream reads the caller's memory without copying it, so the data must outlive
            // this object. If no registered format recognises it, the reader stays null and the
            // length stays 0.
            if (data != nullptr && size > 0)
                reader.reset (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false)));

            if (reader == nullptr)
                return;

            // Held within the range of int, because getSampleRate() casts it.
            rate = juce::jlimit (0.0, (double) INT_MAX, reader->sampleRate);
            // Of a recording with more than two channels, the first two are used.
            channels = juce::jlimit (1, 2, (int) reader->numChannels);
            // Anything past maxFrames is ignored.
            length = std::min (reader->lengthInSamples, TapeRecordingLimits::maxFrames);
        }

        bool isOpen() const noexcept            { return reader != nullptr; }
        juce::int64 getLength() const noexcept  { return length; }
        int getSampleRate() const noexcept      { return (int) rate; }

        // Starts again at frame 0 on each call, which is what lets decodeTapeAudio() go over the
        // recording twice. On a read error it returns false, though the blocks before it have
        // already been handed to use.
        template <typename Use>
        bool read (Use&& use)
        {
            juce::AudioBuffer<float> block (channels, TapeRecordingLimits::blockFrames);
            std::vector<int16_t> mono ((size_t) TapeRecordingLimits::blockFrames);

            for (juce::int64 pos = 0; pos < length;)
            {
                // The last block is usually shorter, and only its n samples are converted and
                // passed on.
                const int n = (int) std::min<juce::int64> (TapeRecordingLimits::blockFrames, length - pos);

                if (! reader->read (&block, 0, n, pos, true, channels == 2))
                    return false;

                const float* left = block.getReadPointer (0);
                // For mono this is the left channel again, and the conversion below does not read
                // it.
                const float* right = block.getReadPointer (channels - 1);

                for (int i = 0; i < n; ++i)
                    mono[(size_t) i] = channels == 1 ? toSample (left[i])
                                                     : (int16_t) (((int) toSample (left[i]) + (int) toSample (right[i])) / 2);

                use (mono.data(), (size_t) n);
                pos += n;
            }

            return true;
        }

    private:
        std::unique_ptr<juce::AudioFormatReader> reader;
        double rate = 0.0;
        int channels = 1;
        juce::int64 length = 0;
    };
}

bool readTapeWav (const uint8_t* data, size_t size, std::vector<int16_t>& samples, int& sampleRate,
                  juce::String& error)
{
    // Cleared at the start, so a refused file gives no samples and a rate of 0.
    samples.clear();
    sampleRate = 0;

    auto fail = [&error] (const char* reason) { error = reason; return false; };

    // 44 bytes is the smallest layout: 12 of RIFF header, 24 of fmt chunk and 8 of data chunk
    // header. It also means that the first chunk header, at 12, can be read.
    if (data == nullptr || size <= 43)
        return fail ("WAV too small");

    if (std::memcmp (data, "RIFF", 4) != 0 || std::memcmp (data + 8, "WAVE", 4) != 0)
        return fail ("not a RIFF/WAVE file");

    uint32_t formatTag = 0, channels = 0, rate = 0, bits = 0;
    uint64_t offset = 12;
    uint64_t dataStart = 0, dataSize = 0;

    // On each turn the 8-byte chunk header at offset lies inside the data: the size test above
    // covers the first one, the test at the end of the loop the later ones. Chunks other than fmt
    // and data are stepped over.
    for (;;)
    {
        const uint8_t* chunk = data + offset;
        const uint32_t chunkSize = readLE32 (chunk + 4);

        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            // 24 bytes are the chunk header and the 16 format bytes, the last of which are the bit
            // depth at 22 and 23.
            if (chunkSize < 16 || size < offset + 24)
                return fail ("invalid fmt chunk");

            formatTag = readLE16 (chunk + 8);
            channels = readLE16 (chunk + 10);
            rate = readLE32 (chunk + 12);
            bits = readLE16 (chunk + 22);
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            dataStart = offset + 8;
            // A recording that was cut short, or whose header claims too much, is read as far as
            // its bytes go.
            dataSize = std::min<uint64_t> (chunkSize, size - dataStart);
            break;
        }

        // Chunks are padded to an even length, so one of 5 bytes moves the offset on by 8 + 5 + 1
        // = 14. The sum is 64-bit so that a huge chunk size cannot wrap round and move backwards.
        offset += 8 + (uint64_t) chunkSize + (chunkSize & 1u);

        if (size < offset + 8)
            return fail ("WAV missing data chunk");
    }

    if (dataSize == 0)
        return fail ("WAV missing data chunk");

    // The search stops at the data chunk, so a fmt chunk placed after it leaves the tag at 0 and
    // the file is refused here.
    if (formatTag != 1)                   return fail ("only PCM WAV is supported");
    if (bits != 16)                       return fail ("only 16-bit PCM WAV is supported");
    if (channels != 1 && channels != 2)   return fail ("only mono or stereo WAV is supported");
    if (rate < (uint32_t) minimumSampleRate) return fail ("sample rate too low for FSK decode");

    // The channel count must have been checked by now, since it divides here. Incomplete frames
    // are dropped: 10 bytes of stereo are 5 samples and give 2 frames.
    const uint64_t frames = (dataSize / 2) / channels;

    // At least half a second is needed, which is 22050 frames at 44100 Hz.
    if (frames < rate / 2)
        return fail ("WAV too short for a full tape dump");

    const uint8_t* p = data + dataStart;
    samples.resize ((size_t) frames);

    for (uint64_t f = 0; f < frames; ++f)
    {
        if (channels == 1)
        {
            samples[(size_t) f] = (int16_t) readLE16 (p + 2 * f);
        }
        else
        {
            // The cast to int16_t restores the sign, so 0xFFFF becomes -1 rather than 65535,
            // before the two channels are averaged.
            const int left = (int16_t) readLE16 (p + 4 * f);
            const int right = (int16_t) readLE16 (p + 4 * f + 2);
            samples[(size_t) f] = (int16_t) ((left + right) / 2);
        }
    }

    sampleRate = (int) std::min<uint32_t> (rate, (uint32_t) INT_MAX);
    error = {};
    return true;
}

bool decodeTapeAudio (const void* data, size_t size, uint8_t* dump, const TapeDecodeOptions& options,
                      juce::String& error)
{
    // Used before the dump pointer has been checked, hence the null test.
    auto fail = [&] (const char* reason)
    {
        if (dump != nullptr)
            std::memset (dump, 0, (size_t) TapeBankDump::size);

        error = reason;
        return false;
    };

    TapeAudioBlocks recording (data, size);

    if (! recording.isOpen())
        return fail ("unsupported audio format");

    if (recording.getLength() <= 0)
        return fail ("could not read audio data");

    // Two passes over the decompressed samples, so that none of them need be kept: the first
    // measures the level the crossings are judged by, the second demodulates.
    LevelHistogram level;

    if (! recording.read ([&] (const int16_t* s, size_t n) { level.add (s, n); }))
        return fail ("could not read audio data");

    if (dump == nullptr)
        return fail ("null pointer");

    // The check has to wait until now because the sample count comes from the first pass.
    if (auto* reason = argumentError (level.sampleCount(), recording.getSampleRate(), options))
        return fail (reason);

    DecodePasses passes (recording.getSampleRate(), options, level.crossingHysteresis());

    if (! recording.read ([&] (const int16_t* s, size_t n) { passes.push (s, n); }))
        return fail ("could not read audio data");

    return acceptCandidate (passes.best(), dump, error);
}

// Rates how much the bytes look like a bank; b must hold TapeBankDump::size bytes. The signs add
// up, so a damaged dump can still score well on its names.
int scoreTapeDump (const uint8_t* b)
{
    int score = 0;

    if (b[0] == TapeBankDump::magic && b[1] == 12)
        score += 30;

    // A name counts once however often it occurs.
    for (auto* name : knownNames)
        if (contains (b, (size_t) TapeBankDump::size, name))
            score += 50;

    for (int i = 0; i < TapeBankDump::numPrograms; ++i)
    {
        const uint8_t* name = b + TapeBankDump::nameOffset (i);

        if (! isPlausibleName (name))
            continue;

        // A name that starts with a letter and contains two spaces earns 6 + 2 = 8 points.
        score += isLetter (name[0]) ? 6 : 4;
        score += (int) std::count (name, name + TapeBankDump::nameLength, (uint8_t) ' ');
    }

    const auto printable = std::count_if (b, b + TapeBankDump::size, isPrintable);
    // One point for each 20 printable bytes, reaching the limit of 40 at 800, so that plain text
    // alone cannot outweigh the other signs.
    score += std::min ((int) (printable / 20), 40);
    return score;
}

bool decodeTapeDump (const int16_t* samples, size_t count, int sampleRate, uint8_t* dump,
                     const TapeDecodeOptions& options, juce::String& error)
{
    if (samples == nullptr || dump == nullptr)
    {
        if (dump != nullptr)
            std::memset (dump, 0, (size_t) TapeBankDump::size);

        error = "null pointer";
        return false;
    }

    if (auto* reason = argumentError (count, sampleRate, options))
    {
        std::memset (dump, 0, (size_t) TapeBankDump::size);
        error = reason;
        return false;
    }

    LevelHistogram level;
    // All the samples are measured before the passes are built, as the hysteresis is fixed in
    // their constructor.
    level.add (samples, count);

    DecodePasses passes (sampleRate, options, level.crossingHysteresis());
    passes.push (samples, count);
    return acceptCandidate (passes.best(), dump, error);
}

bool decodeTapeRecording (const void* data, size_t size, uint8_t* dump, juce::String& error,
                          const TapeDecodeOptions& options)
{
    if (dump == nullptr)
    {
        error = "null pointer";
        return false;
    }

    // Cleared here because readTapeWav() does not know the dump and could not clear it when it
    // refuses a file.
    std::memset (dump, 0, (size_t) TapeBankDump::size);

    auto* bytes = static_cast<const uint8_t*> (data);
    // More than 11 bytes are needed because the second comparison reads bytes 8 to 11.
    const bool isWav = bytes != nullptr && size > 11 && std::memcmp (bytes, "RIFF", 4) == 0
                       && std::memcmp (bytes + 8, "WAVE", 4) == 0;

    // The choice is final: a RIFF/WAVE file that readTapeWav() refuses, such as a 24-bit one, is
    // not tried again through the audio format readers.
    if (! isWav)
        return decodeTapeAudio (data, size, dump, options, error);

    std::vector<int16_t> samples;
    int rate = 0;

    // Decoding runs only if the file was read, so the error text of a refused file is kept.
    return readTapeWav (bytes, size, samples, rate, error)
        && decodeTapeDump (samples.data(), samples.size(), rate, dump, options, error);
}
