/*
 * Turns a recording of a data tape into a bank dump. RIFF/WAVE input is parsed directly and other
 * formats go through JUCE's readers; both paths deliver 16-bit mono samples. The decoder times
 * zero crossings, turns the periods into bits and the bits into framed bytes, and scores the
 * possible alignments. The best candidate survives in a shared DecodeContext across polarities and
 * starting points, and must then pass checks on its content before it is copied out. On failure a
 * non-null dump is left zeroed and error holds the reason.
 */
#include "TapeDecoder.h"
#include "TapeDump.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    constexpr int minimumSampleRate = 8000;
    constexpr size_t minimumSamples = 1000;
    constexpr size_t minimumCrossings = 100;
    constexpr int leaderMinimumPeriods = 500;
    constexpr int leaderRun = 30;
    // Counts data bits only: 5505 bytes give 44040, while a framed dump with one stop bit needs
    // 55050. It is an early exit; the byte count is checked exactly after framing.
    constexpr size_t minimumBits = (size_t) TapeBankDump::size * 8;
    constexpr int maxAlignmentShift = 16;
    constexpr int acceptScore = 80;
    constexpr int minimumNames = 16;

    // Searched for anywhere in the dump, not just in the name slots. A match raises the score and
    // can also rescue a dump whose score is low.
    const char* const knownNames[] = { "PLOX", "SKAV", "FLUTE", "TRUMPET", "SAX", "HORN", "BASS", "ZANTH" };

    uint32_t readLE32 (const uint8_t* p) noexcept
    {
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    uint16_t readLE16 (const uint8_t* p) noexcept
    {
        return (uint16_t) (p[0] | (p[1] << 8));
    }

    bool isLetter (uint8_t c) noexcept       { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    bool isPrintable (uint8_t c) noexcept    { return c >= 32 && c <= 126; }

    // The name must be printable throughout and hold at least one letter, so a slot of spaces or
    // digits alone is rejected.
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
        // Limiting comes before the cast because converting an out-of-range float to an integer is
        // undefined. An input of 1.0 gives 32767, and -1.5 is held at -32768.
        return (int16_t) juce::jlimit (-32768.0f, 32767.0f, f * 32767.0f);
    }

    struct TapeCandidate
    {
        bool found = false;
        // Real scores start at 0, so the first candidate offered is taken even if it scores
        // nothing.
        int score = -1;
        std::vector<uint8_t> bytes;     // the dump's 5505 bytes, already aligned
    };

    // Everything except candidate stays fixed during a decode; candidate collects the best result
    // of all passes.
    struct DecodeContext
    {
        const int16_t* samples;
        size_t count;
        double rate;
        double threshold;               // seconds
        int stopBits;
        double hysteresis;              // sample magnitude that re-arms the crossing detector
        TapeCandidate candidate;
    };

    /** Noise riding on the tone makes extra zero crossings where the tone passes zero slowly;
        a crossing is therefore counted only once the signal has swung clearly to the other side
        since the last one. "Clearly" is a fifth of the tone's level (the 99th percentile of the
        sample magnitudes), far less than the swing of any tape tone. */
    double crossingHysteresis (const int16_t* s, size_t count)
    {
        // One bucket for each magnitude from 0 to 32768; the last is needed because -32768 has no
        // positive 16-bit counterpart.
        std::vector<size_t> histogram (32769, 0);

        for (size_t i = 0; i < count; ++i)
            ++histogram[(size_t) std::abs ((int) s[i])];

        // For 1000 samples the rank is 990, so the loudest one percent, such as clicks, does not
        // set the level. If the level found is 20000, the hysteresis is 4000.
        const size_t rank = count - count / 100;
        size_t seen = 0;

        for (size_t level = 0; level < histogram.size(); ++level)
        {
            seen += histogram[level];

            if (seen >= rank)
                return 0.2 * (double) level;
        }

        return 0.0;
    }

    /** Slices the periods from start into bits and bytes and offers the best alignment of the
        byte stream to the call's candidate. */
    void offerBitStream (DecodeContext& c, const std::vector<double>& periods, size_t start)
    {
        const double T = c.threshold;
        std::vector<uint8_t> bits;
        bits.reserve ((periods.size() - start) / 2 + 8);

        for (size_t k = start; k < periods.size();)
        {
            // Two short periods make one 1 bit and a long period makes a 0. With a threshold of
            // 400 microseconds, periods of 300, 300 and 600 give 1, 0. A lone short period before
            // a long one still counts as a 1, so a lost crossing need not cost a bit.
            if (periods[k] < T)
            {
                bits.push_back (1);
                k += (k + 1 < periods.size() && periods[k + 1] < T) ? 2u : 1u;
            }
            else
            {
                bits.push_back (0);
                k += 1;
            }
        }

        if (bits.size() < minimumBits)
            return;

        // A start bit of 0, eight data bits and the stop bits: 10 bits with one stop bit, 11 with
        // two.
        const size_t frame = (size_t) (9 + c.stopBits);
        std::vector<uint8_t> bytes;
        bytes.reserve (bits.size() / 10);

        for (size_t p = 0; p + frame <= bits.size();)
        {
            bool framed = bits[p] == 0;

            for (int k = 0; framed && k < c.stopBits; ++k)
                framed = bits[p + 9 + (size_t) k] == 1;

            if (! framed)
            {
                // Moves on by a single bit until a frame fits, which skips the leader's 1 bits and
                // finds the framing again after damage.
                ++p;
                continue;
            }

            uint8_t value = 0;

            for (int b = 0; b < 8; ++b)
                value = (uint8_t) (value | (bits[p + 1 + (size_t) b] << b));

            bytes.push_back (value);
            p += frame;
        }

        if (bytes.size() < (size_t) TapeBankDump::size)
            return;

        // The surplus limits the shift so that scoring never reads past the end: 5510 bytes allow
        // offsets 0 to 5.
        const size_t extra = bytes.size() - (size_t) TapeBankDump::size;
        size_t bestOffset = 0;
        // Offset 0 is scored even without the magic byte, so the winner may lack it;
        // decodeTapeDump checks for that later.
        int bestScore = scoreTapeDump (bytes.data());

        for (size_t offset = 1; offset <= std::min (extra, (size_t) maxAlignmentShift); ++offset)
        {
            if (bytes[offset] != TapeBankDump::magic)
                continue;

            const int score = scoreTapeDump (bytes.data() + offset);

            // Only a strictly better score wins, so on a tie the earlier alignment stays.
            if (score > bestScore)
            {
                bestScore = score;
                bestOffset = offset;
            }
        }

        if (bestScore > c.candidate.score)
        {
            c.candidate.found = true;
            c.candidate.score = bestScore;
            c.candidate.bytes.assign (bytes.begin() + (std::ptrdiff_t) bestOffset,
                                      bytes.begin() + (std::ptrdiff_t) bestOffset + TapeBankDump::size);
        }
    }

    // Measures whole periods between crossings of one direction, finds where the leader ends and
    // passes the periods on for slicing. A run with too few crossings offers nothing.
    void demodulateTape (DecodeContext& c, bool rising)
    {
        const int16_t* s = c.samples;

        std::vector<double> crossings;
        crossings.reserve (c.count / 20);

        // Armed once the signal has been on the far side of zero by the hysteresis.
        bool armed = false;

        for (size_t i = 1; i < c.count; ++i)
        {
            const double a = s[i - 1], b = s[i];

            if (rising)
            {
                // Tests the earlier sample of the pair, so one step can both arm and cross: with a
                // hysteresis of 4000, going from -5000 to 100 counts.
                armed = armed || a <= -c.hysteresis;

                if (armed && a < 0 && b >= 0)
                {
                    // Places the crossing between the samples by a straight line: from -100 to 300
                    // it lies a quarter of a sample after the first. Whole samples would be too
                    // coarse, as one lasts 125 microseconds at 8000 Hz. Dividing by the rate gives
                    // seconds, the unit of the threshold.
                    crossings.push_back (((double) (i - 1) + (-a) / (b - a + 1e-12)) / c.rate);
                    armed = false;
                }
            }
            else
            {
                armed = armed || a >= c.hysteresis;

                if (armed && a > 0 && b <= 0)
                {
                    crossings.push_back (((double) (i - 1) + a / (a - b + 1e-12)) / c.rate);
                    armed = false;
                }
            }
        }

        if (crossings.size() < minimumCrossings)
            return;

        // The minimum number of crossings checked above keeps this subtraction from wrapping.
        std::vector<double> periods (crossings.size() - 1);

        for (size_t k = 0; k < periods.size(); ++k)
            periods[k] = crossings[k + 1] - crossings[k];

        crossings = {};

        const double T = c.threshold;
        size_t start = 0;
        int run = 0;

        for (size_t k = 0; k < periods.size(); ++k)
        {
            // The leader ends at the first long period after at least 500 periods, provided the 30
            // or more just before it were all leader tone. That long period is the first 0 bit and
            // thus a start bit. If no such place is found, start stays 0.
            if ((int) k >= leaderMinimumPeriods && run >= leaderRun && periods[k] > T)
            {
                start = k;
                break;
            }

            // Periods of half the threshold or less are too short for leader tone, so they break
            // the run just as long ones do.
            run = (periods[k] > T * 0.5 && periods[k] < T) ? run + 1 : 0;
        }

        offerBitStream (c, periods, start);

        // A short leader lets a run of 1 bits inside the data pass for the leader's end; the
        // stream sliced from the first period then still holds the dump.
        if (start > 0)
            offerBitStream (c, periods, 0);
    }
}

bool readTapeWav (const uint8_t* data, size_t size, std::vector<int16_t>& samples, int& sampleRate,
                  juce::String& error)
{
    samples.clear();
    sampleRate = 0;

    auto fail = [&error] (const char* reason) { error = reason; return false; };

    // The smallest usable layout takes 44 bytes: 12 of RIFF header, 8 + 16 for the format chunk
    // and 8 for the data header. This also puts the first chunk header within the buffer.
    if (data == nullptr || size <= 43)
        return fail ("WAV too small");

    if (std::memcmp (data, "RIFF", 4) != 0 || std::memcmp (data + 8, "WAVE", 4) != 0)
        return fail ("not a RIFF/WAVE file");

    uint32_t formatTag = 0, channels = 0, rate = 0, bits = 0;
    // Kept in 64 bits because a chunk may claim nearly 4 GiB, which could wrap a 32-bit sum.
    uint64_t offset = 12;
    uint64_t dataStart = 0, dataSize = 0;

    for (;;)
    {
        const uint8_t* chunk = data + offset;
        // The eight header bytes are known to exist: the size check covers the first chunk, and
        // the test at the loop's end covers each later one.
        const uint32_t chunkSize = readLE32 (chunk + 4);

        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            // The fields read below end 24 bytes after the chunk's start.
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
            // A data chunk that claims more than the file holds is cut to the bytes present, so a
            // truncated recording can still be tried.
            dataSize = std::min<uint64_t> (chunkSize, size - dataStart);
            break;
        }

        // Chunks are padded to an even length: one of 5 bytes advances the offset by 8 + 5 + 1 =
        // 14.
        offset += 8 + (uint64_t) chunkSize + (chunkSize & 1u);

        if (size < offset + 8)
            return fail ("WAV missing data chunk");
    }

    if (dataSize == 0)
        return fail ("WAV missing data chunk");

    // If the data chunk comes before any format chunk, the tag is still 0 and the file is refused
    // here.
    if (formatTag != 1)                   return fail ("only PCM WAV is supported");
    if (bits != 16)                       return fail ("only 16-bit PCM WAV is supported");
    if (channels != 1 && channels != 2)   return fail ("only mono or stereo WAV is supported");
    if (rate < (uint32_t) minimumSampleRate) return fail ("sample rate too low for FSK decode");

    // Counts whole frames and drops a partial one at the end: 176400 bytes of stereo make 44100
    // frames.
    const uint64_t frames = (dataSize / 2) / channels;

    // Requires at least half a second of audio.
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
            const int left = (int16_t) readLE16 (p + 4 * f);
            const int right = (int16_t) readLE16 (p + 4 * f + 2);
            // The sum is formed in int because two loud channels exceed 16 bits: 30000 and 20000
            // add up to 50000 and average 25000.
            samples[(size_t) f] = (int16_t) ((left + right) / 2);
        }
    }

    sampleRate = (int) std::min<uint32_t> (rate, (uint32_t) INT_MAX);
    error = {};
    return true;
}

bool readTapeAudio (const void* data, size_t size, std::vector<int16_t>& samples, int& sampleRate,
                    juce::String& error)
{
    samples.clear();
    sampleRate = 0;

    // Also empties samples, since a read that fails midway has already appended earlier blocks.
    auto fail = [&] (const char* reason) { samples = {}; error = reason; return false; };

    if (data == nullptr || size == 0)
        return fail ("unsupported audio format");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false)));

    if (reader == nullptr)
        return fail ("unsupported audio format");

    const double rate = juce::jlimit (0.0, (double) INT_MAX, reader->sampleRate);
    // Only the first two channels of a recording with more are used.
    const int channels = juce::jlimit (1, 2, (int) reader->numChannels);

    // Long recordings are cut at whichever limit comes first rather than refused. A sample rate of
    // 0 makes the limit 0 and fails just below.
    const auto limit = std::min ((juce::int64) (rate * TapeRecordingLimits::maxSeconds), TapeRecordingLimits::maxFrames);
    const auto length = std::min (reader->lengthInSamples, limit);

    if (length <= 0)
        return fail ("could not read audio data");

    samples.reserve ((size_t) length);
    // One block is reused for the whole recording, so the float form of a long file is never in
    // memory at once.
    juce::AudioBuffer<float> block (channels, TapeRecordingLimits::blockFrames);

    for (juce::int64 pos = 0; pos < length;)
    {
        const int n = (int) std::min<juce::int64> (TapeRecordingLimits::blockFrames, length - pos);

        if (! reader->read (&block, 0, n, pos, true, channels == 2))
            return fail ("could not read audio data");

        const float* left = block.getReadPointer (0);
        // For mono this is the same channel as left.
        const float* right = block.getReadPointer (channels - 1);

        for (int i = 0; i < n; ++i)
        {
            if (channels == 1)
                samples.push_back (toSample (left[i]));
            else
                samples.push_back ((int16_t) (((int) toSample (left[i]) + (int) toSample (right[i])) / 2));
        }

        pos += n;
    }

    sampleRate = (int) rate;
    error = {};
    return true;
}

// Rates how much a block looks like a bank dump; the sum has meaning only against other alignments
// and acceptScore. b must have TapeBankDump::size readable bytes.
int scoreTapeDump (const uint8_t* b)
{
    int score = 0;

    if (b[0] == TapeBankDump::magic && b[1] == 12)
        score += 30;

    for (auto* name : knownNames)
        if (contains (b, (size_t) TapeBankDump::size, name))
            score += 50;

    for (int i = 0; i < TapeBankDump::numPrograms; ++i)
    {
        const uint8_t* name = b + TapeBankDump::nameOffset (i);

        if (! isPlausibleName (name))
            continue;

        // A plausible name starting with a letter and holding two spaces adds 6 + 2 = 8.
        // Implausible slots add nothing but do not end the loop.
        score += isLetter (name[0]) ? 6 : 4;
        score += (int) std::count (name, name + TapeBankDump::nameLength, (uint8_t) ' ');
    }

    const auto printable = std::count_if (b, b + TapeBankDump::size, isPrintable);
    // 600 printable bytes add 30, and from 800 on the share stays at 40, so sheer quantity of text
    // cannot swamp the names.
    score += std::min ((int) (printable / 20), 40);
    return score;
}

bool decodeTapeDump (const int16_t* samples, size_t count, int sampleRate, uint8_t* dump,
                     const TapeDecodeOptions& options, juce::String& error)
{
    auto fail = [&] (const char* reason)
    {
        if (dump != nullptr)
            std::memset (dump, 0, (size_t) TapeBankDump::size);

        error = reason;
        return false;
    };

    if (samples == nullptr || dump == nullptr)
        return fail ("null pointer");

    if (count < minimumSamples || sampleRate < minimumSampleRate)
        return fail ("PCM too short or sample rate too low");

    // Written as a negated comparison so that NaN is refused as well.
    if (! (options.period_threshold_us > 0.0f))
        return fail ("period_threshold_us must be positive");

    if (options.stop_bits != 1 && options.stop_bits != 2)
        return fail ("stop_bits must be 1 or 2");

    // The threshold is converted from microseconds to seconds: 400 becomes 0.0004.
    DecodeContext context { samples, count, (double) sampleRate,
                            (double) options.period_threshold_us * 0.000001, options.stop_bits,
                            crossingHysteresis (samples, count), {} };

    // Polarity 1 uses rising crossings only, 2 falling only, and any other value tries both. The
    // shared candidate then keeps the better result, with rising preferred on a tie.
    if (options.polarity != 2)
        demodulateTape (context, true);

    if (options.polarity != 1)
        demodulateTape (context, false);

    if (! context.candidate.found)
        return fail ("could not decode FSK stream");

    const uint8_t* b = context.candidate.bytes.data();

    if (b[0] != TapeBankDump::magic)
        return fail ("missing bank magic AA");

    if (b[1] > 36)
        return fail ("invalid first-patch FREQ byte");

    int names = 0;

    for (int i = 0; i < TapeBankDump::numPrograms; ++i)
    {
        const uint8_t* name = b + TapeBankDump::nameOffset (i);

        // A slot filled with 0x55 ends the count, so names in later slots do not help to reach the
        // minimum.
        if (std::all_of (name, name + TapeBankDump::nameLength, [] (uint8_t c) { return c == 0x55; }))
            break;

        if (isPlausibleName (name))
            ++names;
    }

    if (names < minimumNames)
        return fail ("too few patch names at fixed layout");

    // A score of 80 passes by itself; one of 70 passes only if a known name occurs somewhere in
    // the dump.
    if (context.candidate.score < acceptScore && ! containsKnownName (b))
        return fail ("low confidence decode score");

    std::memcpy (dump, b, (size_t) TapeBankDump::size);
    error = {};
    return true;
}

bool decodeTapeRecording (const void* data, size_t size, uint8_t* dump, juce::String& error,
                          const TapeDecodeOptions& options)
{
    if (dump == nullptr)
    {
        error = "null pointer";
        return false;
    }

    // Cleared first because a failing reader returns before decodeTapeDump could do it.
    std::memset (dump, 0, (size_t) TapeBankDump::size);

    auto* bytes = static_cast<const uint8_t*> (data);
    // The size test must precede the comparisons, which read up to byte 11. A file with this
    // header that readTapeWav refuses is not tried with the other reader.
    const bool isWav = bytes != nullptr && size > 11 && std::memcmp (bytes, "RIFF", 4) == 0
                       && std::memcmp (bytes + 8, "WAVE", 4) == 0;

    std::vector<int16_t> samples;
    int rate = 0;

    const bool read = isWav ? readTapeWav (bytes, size, samples, rate, error)
                            : readTapeAudio (data, size, samples, rate, error);

    return read && decodeTapeDump (samples.data(), samples.size(), rate, dump, options, error);
}
