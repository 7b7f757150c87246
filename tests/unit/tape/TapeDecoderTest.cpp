/*
 * Turns a bank dump into tape audio, alters that audio or the file around it, and tests that
 * decoding gives back the same bytes or names the right reason. One reference recording, encoded
 * on first use and then only read, feeds the variants, the polarity cases and part of the failure
 * cases; failures that lie in the dump's content encode a dump of their own. The variant and
 * failure tables hold functions that make a file in memory, which the test body then passes to
 * decodeFile. Further tests call the WAV reader, the decoder and the scoring directly with
 * hand-made input.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "CaseNames.h"
#include "TapeTestSupport.h"

using namespace tapetest;

namespace
{
    // A dump with its audio in two forms: the file image for cases that cut or patch bytes, the
    // samples for cases that change the signal and write a new file.
    struct Recording
    {
        Dump dump;
        // The whole file image, header included. The cuts below count on 44 header bytes followed
        // by two bytes for each mono sample.
        juce::MemoryBlock wav;
        std::vector<float> samples;     // the encoder's samples as floats, at 44100 Hz
    };

    // The static local is built by the first caller and shared for the rest of the process, so the
    // encoding is paid for once. Callers get a const reference and must copy before they change
    // anything.
    const Recording& reference()
    {
        static const Recording r = []
        {
            Recording rec;
            rec.dump = makeDump (makeBank (11), 64);
            rec.wav = encode (rec.dump);
            rec.samples = toFloat (samplesOf (rec.wav));
            return rec;
        }();
        return r;
    }

    // Encodes anew on each call, for dumps whose content is meant to be refused. The tape signal
    // itself is sound, so decoding gets as far as the tests on the dump's bytes.
    Recording recordingOf (const Dump& dump)
    {
        Recording rec;
        rec.dump = dump;
        rec.wav = encode (dump);
        rec.samples = toFloat (samplesOf (rec.wav));
        return rec;
    }

    // Takes its argument by value, so the reference samples stay as they are. Negating swaps
    // falling and rising zero crossings, which is what a recording with reversed polarity does to
    // the decoder.
    std::vector<float> negated (std::vector<float> x)
    {
        for (auto& v : x)
            v = -v;
        return x;
    }

    // The system's temporary folder is used only when ORK_TEST_TMP is not set.
    juce::File scratchFolder (const char* name)
    {
        const juce::File root (juce::SystemStats::getEnvironmentVariable (
            "ORK_TEST_TMP", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()));
        auto dir = root.getChildFile (name);
        // A create call can fail when another process makes the same parent folder at that moment,
        // so the folder is looked for again before each of up to three tries.
        for (int attempt = 0; attempt < 3 && ! dir.isDirectory(); ++attempt)
            dir.createDirectory();
        return dir;
    }

    const juce::File soxProgram ("/usr/bin/sox");

    /** Runs the recording through sox, an independent resampler; empty when sox fails. */
    juce::MemoryBlock throughSox (const juce::MemoryBlock& wav, const juce::StringArray& effects)
    {
        // One folder per call: the variants run as separate processes at the same time.
        const auto dir = scratchFolder (("tape-sox-" + juce::Uuid().toString()).toRawUTF8());
        const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
        in.replaceWithData (wav.getData(), wav.getSize());
        out.deleteFile();

        // The paths are quoted for the shell, while the effects are joined bare so that each word
        // reaches sox as an argument of its own. Error output is dropped; the exit status alone
        // tells how the run went.
        juce::String command = soxProgram.getFullPathName() + " -q " + in.getFullPathName().quoted ('\'')
                               + " " + out.getFullPathName().quoted ('\'') + " " + effects.joinIntoString (" ")
                               + " 2>/dev/null";
        juce::MemoryBlock result;

        // A missing sox makes the shell return a non-zero status too, so both a missing program
        // and a failed conversion leave the result empty, which the variant test reports.
        if (std::system (command.toRawUTF8()) == 0)
            out.loadFileAsData (result);

        // The output is already in memory here, and the folder goes on success and failure alike.
        dir.deleteRecursively();
        return result;
    }

    // An empty dump counts as all zero as well, since all_of is true for an empty range.
    bool allZero (const Dump& d)
    {
        return std::all_of (d.begin(), d.end(), [] (uint8_t b) { return b == 0; });
    }

    // Keeps the first bytes and leaves the header untouched, so a cut file still announces its
    // full length. A count beyond the end is limited to the block's size.
    juce::MemoryBlock cut (const juce::MemoryBlock& wav, size_t bytes)
    {
        return juce::MemoryBlock (wav.getData(), std::min (bytes, wav.getSize()));
    }
}

//==============================================================================
struct RecordingVariant
{
    const char* what;
    // A function rather than a finished file: building the table costs no encoding or resampling,
    // and each file is made only when its own test runs.
    std::function<juce::MemoryBlock (const Recording&)> make;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the raw bytes of the struct instead of the case's name.
static void PrintTo (const RecordingVariant& v, std::ostream* os) { *os << v.what; }

class TapeRecordingVariants : public ::testing::TestWithParam<RecordingVariant> {};

TEST_P (TapeRecordingVariants, DecodeToTheIdenticalDump)
{
    const auto& variant = GetParam();
    const auto& rec = reference();
    const auto file = variant.make (rec);

    // Stops here on an empty file, so that a conversion that failed is not reported as a decoding
    // error. The hint about sox appears only when the program is not installed.
    ASSERT_FALSE (file.isEmpty()) << variant.what << (soxProgram.existsAsFile() ? "" : " (no sox: run scripts/setup-deps.sh)");

    const auto decoded = decodeFile (file);
    ASSERT_TRUE (decoded.ok) << variant.what << ": " << decoded.error;
    EXPECT_TRUE (decoded.error.isEmpty());
    EXPECT_EQ (decoded.dump, rec.dump) << variant.what;
}

// The factor given to resample is source samples per output sample: 44100 / 48000 = 0.91875 keeps
// the speed at the new rate, while 1.02 with the rate left at 44100 plays 2 % fast. Noise levels
// are in 16-bit steps: 328 / 32768 is about 0.01, or -40 dB. The short leader drops 17700 cycles
// of 22 samples, 389400 samples or about 8.8 s, from the front.
INSTANTIATE_TEST_SUITE_P (Tape, TapeRecordingVariants, ::testing::Values (
    RecordingVariant { "as encoded", [] (const Recording& r) { return r.wav; } },
    RecordingVariant { "inverted", [] (const Recording& r) { return makeWav ({ negated (r.samples) }, 44100); } },
    RecordingVariant { "stereo", [] (const Recording& r) { return makeWav ({ r.samples, r.samples }, 44100); } },
    RecordingVariant { "resampled to 48000 Hz", [] (const Recording& r)
                       { return makeWav ({ resample (r.samples, 44100.0 / 48000.0) }, 48000); } },
    RecordingVariant { "resampled to 22050 Hz", [] (const Recording& r)
                       { return makeWav ({ resample (r.samples, 2.0) }, 22050); } },
    RecordingVariant { "resampled to 8000 Hz", [] (const Recording& r)
                       { return makeWav ({ resample (r.samples, 44100.0 / 8000.0) }, 8000); } },
    RecordingVariant { "played 2 % fast", [] (const Recording& r)
                       { return makeWav ({ resample (r.samples, 1.02) }, 44100); } },
    RecordingVariant { "played 2 % slow", [] (const Recording& r)
                       { return makeWav ({ resample (r.samples, 0.98) }, 44100); } },
    RecordingVariant { "noise at -40 dBFS", [] (const Recording& r)
                       { auto x = r.samples; addNoise (x, 328.0, 5); return makeWav ({ x }, 44100); } },
    RecordingVariant { "noise at -26 dBFS", [] (const Recording& r)
                       { auto x = r.samples; addNoise (x, 1600.0, 8); return makeWav ({ x }, 44100); } },
    RecordingVariant { "recorded 36 dB down", [] (const Recording& r)
                       {
                           auto x = r.samples;
                           // A factor of 0.016 is 20 * log10 (0.016) = -35.9 dB. The noise is
                           // added after the scaling, otherwise it would shrink along with the
                           // signal.
                           for (auto& v : x)
                               v *= 0.016f;
                           addNoise (x, 5.0, 9);
                           return makeWav ({ x }, 44100);
                       } },
    RecordingVariant { "2 % fast into 48000 Hz", [] (const Recording& r)
                       { return makeWav ({ resample (r.samples, 44100.0 * 1.02 / 48000.0) }, 48000); } },
    RecordingVariant { "2 % slow into 22050 Hz, inverted, stereo, noise", [] (const Recording& r)
                       {
                           // The factor is 44100 * 0.98 / 22050 = 1.96, slightly below the 2.0
                           // that would keep the speed. The second channel is copied before any
                           // noise is added, so each channel gets its own noise over the same
                           // signal.
                           auto x = negated (resample (r.samples, 44100.0 * 0.98 / 22050.0));
                           auto y = x;
                           addNoise (x, 328.0, 6);
                           addNoise (y, 328.0, 7);
                           return makeWav ({ x, y }, 22050);
                       } },
    RecordingVariant { "silence before and after", [] (const Recording& r)
                       {
                           // Five seconds are 220500 zero samples on each side, so the decoder has
                           // to find the leader instead of expecting it at the first sample.
                           std::vector<float> x (44100 * 5, 0.0f);
                           x.insert (x.end(), r.samples.begin(), r.samples.end());
                           x.resize (x.size() + 44100 * 5, 0.0f);
                           return makeWav ({ x }, 44100);
                       } },
    RecordingVariant { "leader of 300 cycles", [] (const Recording& r)
                       { return makeWav ({ std::vector<float> (r.samples.begin() + (18000 - 300) * 22, r.samples.end()) }, 44100); } },
    RecordingVariant { "data chunk announced longer than the file", [] (const Recording& r)
                       {
                           // A copy, because the reference file is shared with the other cases.
                           // Offset 40 is the data chunk's size field: 12 bytes of RIFF header, 24
                           // of fmt chunk and 4 of chunk name come before it.
                           auto w = r.wav;
                           auto* size = static_cast<uint8_t*> (w.getData()) + 40;
                           const uint32_t announced = 0x7FFFFFF0u;
                           // RIFF sizes are little-endian, so the bytes written are F0 FF FF 7F.
                           // The samples stay unchanged and the reader has to stop at the real end
                           // of the file.
                           for (int i = 0; i < 4; ++i)
                               size[i] = (uint8_t) (announced >> (8 * i));
                           return w;
                       } },
    RecordingVariant { "FLAC", [] (const Recording& r)
                       { juce::FlacAudioFormat f; return makeCompressed (f, r.samples, 44100, 5); } },
    RecordingVariant { "Ogg Vorbis", [] (const Recording& r)
                       { juce::OggVorbisAudioFormat f; return makeCompressed (f, r.samples, 44100, 4); } },
    RecordingVariant { "AIFF", [] (const Recording& r)
                       { juce::AiffAudioFormat f; return makeCompressed (f, r.samples, 44100, 0); } },
    RecordingVariant { "sox: resampled to 48000 Hz", [] (const Recording& r)
                       { return throughSox (r.wav, { "rate", "48000" }); } },
    RecordingVariant { "sox: 2 % slow, stereo", [] (const Recording& r)
                       { return throughSox (r.wav, { "speed", "0.98", "rate", "44100", "channels", "2" }); } },
    RecordingVariant { "sox: 2 % fast into 22050 Hz", [] (const Recording& r)
                       { return throughSox (r.wav, { "speed", "1.02", "rate", "22050" }); } }),
    NameCaseByWhat());

//==============================================================================
struct PolarityCase
{
    const char* what;
    // Whether the samples are negated before they are written to the file.
    bool inverted;
    // In order: the period threshold in microseconds, the number of stop bits, and the crossings
    // to use, where 0 tries both, 1 takes rising and 2 takes falling ones.
    TapeDecodeOptions options;
    bool decodes;
};

class TapePolarity : public ::testing::TestWithParam<PolarityCase> {};

TEST_P (TapePolarity, FindsTheCycleBoundaries)
{
    const auto& c = GetParam();
    const auto& rec = reference();
    const auto file = c.inverted ? makeWav ({ negated (rec.samples) }, 44100) : rec.wav;
    const auto decoded = decodeFile (file, c.options);

    // Failing is a required result too: if the wrong crossings decoded, the option would have had
    // no effect.
    EXPECT_EQ (decoded.ok, c.decodes) << c.what << ": " << decoded.error;

    if (c.decodes)
        EXPECT_EQ (decoded.dump, rec.dump) << c.what;
    else
        EXPECT_TRUE (allZero (decoded.dump)) << c.what;
}

// At 44100 Hz 33 samples last 748.3 microseconds, just under the threshold of 750, which is why
// such a period counts as short. Inverting the recording moves the cycle boundaries to the rising
// crossings, so the choice that fails on the plain file works there.
INSTANTIATE_TEST_SUITE_P (Tape, TapePolarity, ::testing::Values (
    // The encoder's falling crossings lie on cycle boundaries; its rising ones mid-cycle,
    // where a period across a tone change measures 33 samples and reads as short.
    PolarityCase { "falling only",            false, { 750.0f, 1, 2 }, true },
    PolarityCase { "rising only",             false, { 750.0f, 1, 1 }, false },
    PolarityCase { "inverted, rising only",   true,  { 750.0f, 1, 1 }, true },
    PolarityCase { "inverted, both",          true,  { 750.0f, 1, 0 }, true },
    PolarityCase { "two stop bits required",  false, { 750.0f, 2, 0 }, true }),
    NameCaseByWhat());

//==============================================================================
struct FailureCase
{
    const char* what;
    std::function<juce::MemoryBlock()> make;
    // The exact text expected. The test compares it whole, so rewording a message in the decoder
    // means changing this table as well.
    const char* error;
};

static void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.what; }

class TapeFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P (TapeFailures, ReportTheReasonAndNoDump)
{
    const auto& c = GetParam();
    const auto decoded = decodeFile (c.make());

    EXPECT_FALSE (decoded.ok) << c.what;
    EXPECT_EQ (decoded.error, juce::String (c.error)) << c.what;

    EXPECT_TRUE (allZero (decoded.dump)) << c.what;     // nothing half-decoded is left behind
}

namespace
{
    // Gives every patch the same name and leaves the rest of the bank as made, so that the names
    // alone decide the result.
    Dump withNames (const char* name)
    {
        auto bank = makeBank (4);
        for (auto& p : bank)
            setName (p, name);
        return makeDump (bank, 0);
    }

    /** 16 names that are plausible but score low, none of the known ones. */
    Dump lowConfidenceDump()
    {
        Dump d ((size_t) TapeBankDump::size, 0);
        d[0] = TapeBankDump::magic;
        d[1] = 13;
        // Each name starts with a digit, has one letter and no spaces. By the points tested at the
        // end, 16 names at 4 each, 30 for the first two bytes and 160 / 20 = 8 for printable bytes
        // make 102, which the decoder is expected to find too low.
        for (int i = 0; i < 16; ++i)
            std::memcpy (d.data() + TapeBankDump::nameOffset (i), "1Q23456789", 10);
        return d;
    }

    // Writes a WAV header field by field, followed by 4000 zero bytes, so that a case can spoil
    // one field and keep the others valid. A fmtSize below 16 changes only the announced size; the
    // 16 bytes of fields are still written.
    juce::MemoryBlock header (const char* riff, int formatTag, int channels, int rate, int bits, int fmtSize = 16)
    {
        juce::MemoryOutputStream out;
        out.write (riff, 4);
        // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
        // data chunk's header make 36, plus the samples. This holds for a fmtSize of 16.
        out.writeInt (36 + 4000);
        out.write ("WAVEfmt ", 8);
        out.writeInt (fmtSize);
        out.writeShort ((short) formatTag);
        out.writeShort ((short) channels);
        out.writeInt (rate);
        out.writeInt (rate * channels * bits / 8);
        out.writeShort ((short) (channels * bits / 8));
        out.writeShort ((short) bits);
        if (fmtSize > 16)
            out.writeRepeatedByte (0, (size_t) (fmtSize - 16));
        out.write ("data", 4);
        out.writeInt (4000);
        out.writeRepeatedByte (0, 4000);
        return out.getMemoryBlock();
    }

    // The product is cut to a whole number: 2 s at 7999 Hz give 15998 samples. For the case of 999
    // samples, a rounding loss could only make the recording shorter still.
    std::vector<float> silence (double seconds, int rate) { return std::vector<float> ((size_t) (seconds * rate), 0.0f); }
}

// Several cases sit one step below a round value: 43 bytes against the 44 of a header, 7999 Hz
// against 8000, 22049 frames against half a second. WAV files and compressed ones report the same
// trouble in different words; the text for compressed ones is also what decodeTapeDump returns
// when called directly.
INSTANTIATE_TEST_SUITE_P (Tape, TapeFailures, ::testing::Values (
    FailureCase { "silent recording", [] { return makeWav ({ silence (110.0, 44100) }, 44100); },
                  "could not decode FSK stream" },
    FailureCase { "recording cut after 60 s", [] { return makeWav ({ std::vector<float> (reference().samples.begin(), reference().samples.begin() + 44100 * 60) }, 44100); },
                  "could not decode FSK stream" },
    FailureCase { "file cut after 60 s", [] { return cut (reference().wav, 44 + 2 * 44100 * 60); },
                  "could not decode FSK stream" },
    FailureCase { "FLAC of the first 60 s", []
                  {
                      juce::FlacAudioFormat f;
                      // Unlike the cut WAV file, this is a complete file that holds only 60 s, so
                      // the failure comes from the missing audio and not from a damaged container.
                      return makeCompressed (f, std::vector<float> (reference().samples.begin(), reference().samples.begin() + 44100 * 60), 44100, 5);
                  }, "could not decode FSK stream" },
    FailureCase { "FLAC of 999 samples", [] { juce::FlacAudioFormat f; return makeCompressed (f, silence (999.0 / 44100, 44100), 44100, 5); },
                  "PCM too short or sample rate too low" },
    FailureCase { "FLAC at 7999 Hz", [] { juce::FlacAudioFormat f; return makeCompressed (f, silence (2.0, 7999), 7999, 5); },
                  "PCM too short or sample rate too low" },
    FailureCase { "22049 frames", [] { return cut (reference().wav, 44 + 2 * 22049); },
                  "WAV too short for a full tape dump" },
    FailureCase { "43 bytes", [] { return cut (reference().wav, 43); }, "WAV too small" },
    FailureCase { "header only", [] { return cut (reference().wav, 44); }, "WAV missing data chunk" },
    FailureCase { "8-bit samples", [] { return makeWav ({ reference().samples }, 44100, 8); },
                  "only 16-bit PCM WAV is supported" },
    FailureCase { "float samples", [] { return header ("RIFF", 3, 1, 44100, 32); }, "only PCM WAV is supported" },
    FailureCase { "three channels", [] { return header ("RIFF", 1, 3, 44100, 16); }, "only mono or stereo WAV is supported" },
    FailureCase { "7999 Hz", [] { return header ("RIFF", 1, 1, 7999, 16); }, "sample rate too low for FSK decode" },
    FailureCase { "short fmt chunk", [] { return header ("RIFF", 1, 1, 44100, 16, 14); }, "invalid fmt chunk" },
    FailureCase { "no data chunk", []
                  {
                      auto h = header ("RIFF", 1, 1, 44100, 16);
                      // With a 16-byte fmt chunk the data chunk's name stands at 12 + 24 = 36.
                      // Renaming it leaves a well-formed chunk of another kind, which the reader
                      // must pass over until it runs out of file.
                      std::memcpy (static_cast<char*> (h.getData()) + 36, "LIST", 4);
                      return h;
                  }, "WAV missing data chunk" },
    FailureCase { "not audio", [] { return juce::MemoryBlock ("ID3 this is not an audio file at all", 36); },
                  "unsupported audio format" },
    FailureCase { "names without letters", [] { return recordingOf (withNames ("123 456")).wav; },
                  "too few patch names at fixed layout" },
    FailureCase { "first FREQ byte 37", []
                  {
                      auto d = makeDump (makeBank (4), 0);
                      // Changed before encoding, so the tape carries the bad byte faithfully and
                      // only the test on the dump's content can refuse it.
                      d[1] = 37;
                      return recordingOf (d).wav;
                  }, "invalid first-patch FREQ byte" },
    FailureCase { "no magic", []
                  {
                      auto d = makeDump (makeBank (4), 0);
                      d[0] = 0;
                      return recordingOf (d).wav;
                  }, "missing bank magic AA" },
    FailureCase { "plausible but unknown names", [] { return recordingOf (lowConfidenceDump()).wav; },
                  "low confidence decode score" }),
    NameCaseByWhat());

TEST (TapeDecoder, WavReaderRefusesOtherContainers)
{
    // The import sends only RIFF/WAVE images to the WAV reader; called directly it says why.
    for (const char* magic : { "RIFX", "RF64" })
    {
        // Apart from the first four letters this is a valid header, so nothing else can cause the
        // refusal.
        const auto file = header (magic, 1, 1, 44100, 16);
        std::vector<int16_t> pcm;
        int rate = -1;
        juce::String error;
        EXPECT_FALSE (readTapeWav (static_cast<const uint8_t*> (file.getData()), file.getSize(), pcm, rate, error));
        EXPECT_EQ (error, "not a RIFF/WAVE file");
        EXPECT_TRUE (pcm.empty());
    }
}

TEST (TapeDecoder, RejectsBadArguments)
{
    // Long enough to pass the length test, so each row below fails through its one bad argument.
    const std::vector<int16_t> pcm (5000, 0);
    Dump dump ((size_t) TapeBankDump::size, 0xEE);

    struct Case { const int16_t* samples; size_t count; int rate; uint8_t* out; TapeDecodeOptions options; const char* error; };
    // Each row spoils one argument. The thresholds cover zero and a negative value, the stop bits
    // the values on either side of the allowed 1 and 2.
    const Case cases[] = {
        { nullptr,    pcm.size(), 44100, dump.data(), {}, "null pointer" },
        { pcm.data(), pcm.size(), 44100, nullptr,     {}, "null pointer" },
        { pcm.data(), 999,        44100, dump.data(), {}, "PCM too short or sample rate too low" },
        { pcm.data(), pcm.size(), 7999,  dump.data(), {}, "PCM too short or sample rate too low" },
        { pcm.data(), pcm.size(), 44100, dump.data(), { 0.0f, 1, 0 }, "period_threshold_us must be positive" },
        { pcm.data(), pcm.size(), 44100, dump.data(), { -5.0f, 1, 0 }, "period_threshold_us must be positive" },
        { pcm.data(), pcm.size(), 44100, dump.data(), { 750.0f, 3, 0 }, "stop_bits must be 1 or 2" },
        { pcm.data(), pcm.size(), 44100, dump.data(), { 750.0f, 0, 0 }, "stop_bits must be 1 or 2" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (decodeTapeDump (c.samples, c.count, c.rate, c.out, c.options, error)) << c.error;
        EXPECT_EQ (error, juce::String (c.error));
    }
}

TEST (TapeDecoder, DecodesALongCompressedRecordingAsItsWavDoes)
{
    // The tape starts after ten minutes of silence: a decoder that keeps only the start of a
    // compressed recording, or that holds all of it as floats, fails here first.
    struct Case
    {
        const char* what;
        int rate;
        std::function<juce::MemoryBlock (const std::vector<float>&, int)> write;
    };

    const Case cases[] {
        { "FLAC", 8000, [] (const std::vector<float>& x, int rate) { juce::FlacAudioFormat f; return makeCompressed (f, x, rate, 5); } },
        { "Ogg Vorbis", 22050, [] (const std::vector<float>& x, int rate) { juce::OggVorbisAudioFormat f; return makeCompressed (f, x, rate, 4); } },
        { "WAV", 8000, [] (const std::vector<float>& x, int rate) { return makeWav ({ x }, rate); } },
    };

    const auto& rec = reference();

    for (const auto& c : cases)
    {
        // Names the row in each failure message. A failed ASSERT leaves the whole test, so the
        // rows after it do not run.
        SCOPED_TRACE (c.what);
        // 605 s of silence are 4840000 samples at 8000 Hz and 13340250 at 22050 Hz, all before the
        // first cycle of the tape.
        std::vector<float> x ((size_t) (c.rate * 605), 0.0f);
        // Brings the reference to the row's rate at unchanged speed, for example 44100 / 8000 =
        // 5.5125 source samples for each output sample.
        const auto tape = resample (rec.samples, 44100.0 / c.rate);
        x.insert (x.end(), tape.begin(), tape.end());
        x.resize (x.size() + (size_t) (c.rate * 5), 0.0f);

        const auto file = c.write (x, c.rate);
        ASSERT_FALSE (file.isEmpty());

        const auto decoded = decodeFile (file);
        ASSERT_TRUE (decoded.ok) << decoded.error;
        EXPECT_EQ (decoded.dump, rec.dump);
    }
}

TEST (TapeDecoder, ScoresNamesMagicAndKnownWords)
{
    Dump d ((size_t) TapeBankDump::size, 0);
    // Zero bytes are neither printable nor names, so an empty dump is the base from which the
    // points below are added.
    EXPECT_EQ (scoreTapeDump (d.data()), 0);

    d[0] = TapeBankDump::magic;
    d[1] = 12;
    // The magic and a valid FREQ byte give 30 together; this test does not show how the points are
    // shared between them.
    EXPECT_EQ (scoreTapeDump (d.data()), 30);

    std::memcpy (d.data() + TapeBankDump::nameOffset (5), "HORN 2    ", 10);   // letter first, 5 spaces
    std::memcpy (d.data() + TapeBankDump::nameOffset (9), "2 Reeds   ", 10);   // digit first, 4 spaces
    // A name starting with a letter gives 6 points, one starting with a digit 4, and each space
    // one more. The 50 is for a known word, and the 20 printable bytes of the two names add 1, so
    // the sum is 100.
    EXPECT_EQ (scoreTapeDump (d.data()), 30 + 50 + (6 + 5) + (4 + 4) + 20 / 20);

    // Printable bytes count a point per 20, at most 40.
    std::fill (d.begin() + 2000, d.end(), (uint8_t) '#');
    // The limit of 40 is reached at 800 printable bytes, so the total is 30 + 50 + 11 + 8 + 40 =
    // 139. The two names keep their points, so they must lie before the filled range.
    EXPECT_EQ (scoreTapeDump (d.data()), 30 + 50 + (6 + 5) + (4 + 4) + 40);
}
