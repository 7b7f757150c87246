/*
 * Checks the tape encoder's WAV output byte by byte and sample by sample against figures derived
 * from the signal layout, then the function that saves a recording to disk. The fixture encodes
 * one generated bank a single time and shares the dump and the WAV image with its tests, which
 * read them and make their own buffers for other input. Sample positions follow from one sum:
 * 396000 leader samples, 5569 bytes of 748 samples and a 22000-sample tail make 4583612. The plain
 * TEST cases do without the shared recording and cover refusal, cancelling, tone generation and
 * file writing.
 */
#include <gtest/gtest.h>

#include "TapeTestSupport.h"

using namespace tapetest;

namespace
{
    // Each byte is widened to uint32_t before the shift. Left as a promoted int, a top byte of
    // 0x80 or more shifted by 24 would run into the sign bit.
    uint32_t le32 (const uint8_t* p) { return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24; }
    uint32_t le16 (const uint8_t* p) { return (uint32_t) p[0] | (uint32_t) p[1] << 8; }

    constexpr int leaderSamples = 18000 * 22;
    constexpr size_t recordingSamples = 4583612;

    /** Cycles of the tone in one 44-sample bit, counted by the rising zero crossings that the
        waveform makes halfway through each cycle. */
    int cyclesInBit (const std::vector<int16_t>& s, size_t start)
    {
        // A cycle dips below zero first, so its upward crossing lies in the middle: offset 22 for
        // one 44-sample cycle, 11 and 33 for two 22-sample cycles. At a bit edge the wave crosses
        // downwards, which is not counted, so a neighbouring bit cannot add to the result.
        int n = 0;
        for (size_t j = start + 1; j <= start + 44; ++j)
            if (s[j - 1] < 0 && s[j] >= 0)
                ++n;
        return n;
    }

    class TapeEncoderTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            dump = new Dump (makeDump (makeBank(), 0));
            wav = new juce::MemoryBlock (encode (*dump));
        }

        static void TearDownTestSuite()
        {
            delete dump;
            delete wav;
        }

        // Owned by the suite: created once before its first test and deleted after its last. The
        // tests share both objects, so one that needs different content must copy first, or the
        // tests after it would see the change.
        static Dump* dump;
        static juce::MemoryBlock* wav;
    };

    Dump* TapeEncoderTest::dump = nullptr;
    juce::MemoryBlock* TapeEncoderTest::wav = nullptr;
}

TEST_F (TapeEncoderTest, WritesAMono16Bit44100HzWavOfTheFullRecordingLength)
{
    // 44 header bytes plus 4583612 samples of two bytes. This is an ASSERT because the header
    // reads below would run past the end of a shorter block.
    ASSERT_EQ (wav->getSize(), 9167268u);
    auto* h = static_cast<const uint8_t*> (wav->getData());

    EXPECT_EQ (std::string ((const char*) h, 4), "RIFF");
    // The RIFF size leaves out the four-byte tag and the size field itself, hence the 8.
    EXPECT_EQ (le32 (h + 4), 9167268u - 8);
    EXPECT_EQ (std::string ((const char*) h + 8, 8), "WAVEfmt ");
    EXPECT_EQ (le32 (h + 16), 16u);
    EXPECT_EQ (le16 (h + 20), 1u);
    EXPECT_EQ (le16 (h + 22), 1u);
    EXPECT_EQ (le32 (h + 24), 44100u);
    EXPECT_EQ (le32 (h + 28), 88200u);
    EXPECT_EQ (le16 (h + 32), 2u);
    EXPECT_EQ (le16 (h + 34), 16u);
    EXPECT_EQ (std::string ((const char*) h + 36, 4), "data");
    EXPECT_EQ (le32 (h + 40), (uint32_t) recordingSamples * 2);

    // The framework's own reader agrees about the format and the 103.94 s duration.
    juce::WavAudioFormat format;
    // The stream reads the shared block in place instead of copying it. The reader takes over the
    // stream, and the final true has it deleted if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (*wav, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) recordingSamples);
    EXPECT_NEAR ((double) reader->lengthInSamples / 44100.0, 103.94, 0.005);
}

TEST_F (TapeEncoderTest, SignalStartsAtZeroAndNeverJumpsInPhase)
{
    const auto s = samplesOf (*wav);
    ASSERT_EQ (s.size(), recordingSamples);
    EXPECT_EQ (s[0], 0);

    // The steepest step a sine of amplitude 26000 and period 22 can make: any phase jump or
    // restart at a tone boundary would exceed it.
    const double steepest = 2.0 * 26000.0 * std::sin (juce::MathConstants<double>::pi / 22.0) + 1.0;
    // The limit works out at about 7400. Its extra 1.0 covers rounding, since two neighbouring
    // samples can each be off by half a unit.
    int largest = 0;
    for (size_t i = 1; i < s.size(); ++i)
        largest = std::max (largest, std::abs ((int) s[i] - (int) s[i - 1]));

    EXPECT_LE (largest, steepest);

    // Leader at 14000 (its 22-sample cycle has no sample on the crest), data at 26000.
    EXPECT_EQ (*std::max_element (s.begin(), s.begin() + leaderSamples),
               (int16_t) std::lround (14000.0 * std::cos (juce::MathConstants<double>::pi / 22.0)));
    // A 0 bit is one 44-sample cycle, so its sample 33 lands on the positive crest and reaches
    // 26000 exactly. Each byte opens with such a bit, so the 100 bytes searched are sure to
    // contain one.
    EXPECT_EQ (*std::max_element (s.begin() + leaderSamples, s.begin() + leaderSamples + 748 * 100), 26000);
}

TEST_F (TapeEncoderTest, FramesEveryByteWithAStartBitDataLsbFirstAndEightStopBits)
{
    const auto s = samplesOf (*wav);

    // The first filler byte 0x55, after the 5505 dump bytes.
    const size_t filler = (size_t) leaderSamples + 5505u * 748u;
    // One cycle stands for 0 and two for 1. After the start bit, 0x55 sent lowest bit first gives
    // 1, 0, 1, 0, 1, 0, 1, 0, and the eight stop bits are ones.
    const std::vector<int> expected { 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2 };
    std::vector<int> got;
    for (size_t bit = 0; bit < 17; ++bit)
        got.push_back (cyclesInBit (s, filler + bit * 44));
    EXPECT_EQ (got, expected);

    // The magic 0xAA, the first byte after the leader: start, 0, 1, 0, 1, 0, 1, 0, 1.
    got.clear();
    for (size_t bit = 0; bit < 9; ++bit)
        got.push_back (cyclesInBit (s, (size_t) leaderSamples + bit * 44));
    EXPECT_EQ (got, (std::vector<int> { 1, 1, 2, 1, 2, 1, 2, 1, 2 }));

    // The tail: 1000 cycles of the high tone.
    const size_t tail = filler + 64u * 748u;
    // The 64 filler bytes end where the tail begins, and 1000 cycles of 22 samples fill the rest
    // of the recording.
    EXPECT_EQ (s.size() - tail, 22000u);
    int cycles = 0;
    for (size_t j = tail + 1; j < s.size(); ++j)
        if (s[j - 1] < 0 && s[j] >= 0)
            ++cycles;
    EXPECT_EQ (cycles, 1000);
}

TEST_F (TapeEncoderTest, EncodesOnlyTheFirst5505BytesOfALongerBuffer)
{
    Dump longer = *dump;
    // Adds 495 bytes of 0x33. If they reached the signal, in place of the 0x55 filler or after it,
    // the comparison with the shared recording would fail.
    longer.resize (6000, 0x33);
    juce::MemoryBlock out;
    juce::String error = "stale";
    ASSERT_TRUE (encodeTapeDump (longer.data(), longer.size(), out, error, nullptr, {}));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (out, *wav);
}

TEST_F (TapeEncoderTest, ReportsProgressInOrderUpToExactlyOne)
{
    std::vector<double> reports;
    juce::MemoryBlock out;
    juce::String error;
    ASSERT_TRUE (encodeTapeDump (dump->data(), dump->size(), out, error, nullptr,
                                 [&] (double v) { reports.push_back (v); }));

    ASSERT_FALSE (reports.empty());
    EXPECT_TRUE (std::is_sorted (reports.begin(), reports.end()));
    EXPECT_EQ (reports.back(), 1.0);
    // Progress counts leader cycles, bytes and tail cycles as equal units: 18000 + 5569 + 1000 =
    // 24569. The value looked for, about 0.733, is therefore the end of the leader, and it must be
    // reported exactly.
    EXPECT_NE (std::find (reports.begin(), reports.end(), 18000.0 / 24569.0), reports.end());
    EXPECT_LT (reports.size(), 300u);
}

TEST (TapeEncoder, RefusesShortBuffersWithAnEmptyOutput)
{
    // One byte short of the 5505 needed. The output starts with a byte in it, so the size check
    // below shows that a refusal empties it.
    const Dump shortDump (5504, 0xAA);
    juce::MemoryBlock out ("x", 1);
    juce::String error;

    EXPECT_FALSE (encodeTapeDump (shortDump.data(), shortDump.size(), out, error, nullptr, {}));
    EXPECT_EQ (error, "bank buffer too small");
    EXPECT_EQ (out.getSize(), 0u);

    error.clear();
    // The size is sufficient here, so the null pointer alone has to cause the refusal.
    EXPECT_FALSE (encodeTapeDump (nullptr, 5505, out, error, nullptr, {}));
    EXPECT_EQ (error, "bank buffer too small");
}

TEST (TapeEncoder, StopsWhenCancelledWithAnEmptyOutput)
{
    const Dump dump = makeDump (makeBank(), 0);

    // Cancel at the first progress report (in the leader), in the data, and after the last
    // report, when the recording is complete but not yet handed over.
    for (double cancelAt : { 0.0, 0.8, 1.0 })
    {
        std::atomic<bool> cancel { false };
        juce::MemoryBlock out;
        juce::String error;
        // The callback sets the flag that the encoder itself polls, so the cancel takes effect
        // from inside the run. At 0.8 the leader, which ends near 0.733, is already done.
        const bool ok = encodeTapeDump (dump.data(), dump.size(), out, error, &cancel,
                                        [&] (double v) { if (v >= cancelAt) cancel = true; });
        EXPECT_FALSE (ok) << cancelAt;
        EXPECT_EQ (error, "cancelled") << cancelAt;
        EXPECT_EQ (out.getSize(), 0u) << cancelAt;
    }
}

TEST (TapeEncoder, AppendsWholeCyclesOnly)
{
    std::vector<int16_t> pcm;
    double phase = 0.0;
    // Zero and negative cycle counts must add nothing, rather than wrap to a huge length.
    appendTapeTone (pcm, phase, 22, 0, 1000.0);
    appendTapeTone (pcm, phase, 22, -3, 1000.0);
    EXPECT_TRUE (pcm.empty());

    appendTapeTone (pcm, phase, 44, 3, 40000.0);
    ASSERT_EQ (pcm.size(), 132u);
    EXPECT_EQ (*std::min_element (pcm.begin(), pcm.end()), -32768);   // clamped
    EXPECT_EQ (*std::max_element (pcm.begin(), pcm.end()), 32767);
    EXPECT_EQ (pcm[11], -32768);                                        // -sin: negative first
    // Summing the step 132 times leaves a rounding error on either side of a full turn, so the
    // distance is measured to both 0 and two pi.
    EXPECT_LT (std::min (phase, juce::MathConstants<double>::twoPi - phase), 1e-9);   // whole cycles
}

TEST (TapeWavFile, ReplacesTheTargetWithTheCompleteFile)
{
    const juce::File dir = juce::File (juce::SystemStats::getEnvironmentVariable (
                                           "ORK_TEST_TMP", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()))
                               .getChildFile ("tape-wav-file");
    // The folder name is fixed, so files left by an earlier run would upset the count of child
    // files below.
    dir.deleteRecursively();
    ASSERT_TRUE (dir.createDirectory());

    const juce::File target = dir.getChildFile ("ZEL4400 0-63.wav");
    ASSERT_TRUE (target.replaceWithText (std::string (20000, 'x')));

    const juce::MemoryBlock wav = encode (makeDump (makeBank(), 0));
    juce::String error = "stale";
    ASSERT_TRUE (writeTapeWavFile (wav, target, error));
    EXPECT_TRUE (error.isEmpty());

    juce::MemoryBlock back;
    ASSERT_TRUE (target.loadFileAsData (back));
    EXPECT_EQ (back, wav);
    // Exactly one file means that no temporary file is left beside the target.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 1);

    // A target that cannot be written fails with a reason and leaves nothing behind.
    const juce::File notADirectory = dir.getChildFile ("plain");
    ASSERT_TRUE (notADirectory.replaceWithText ("x"));
    error.clear();
    // The parent of this path is a regular file, so nothing can be created under it.
    EXPECT_FALSE (writeTapeWavFile (wav, notADirectory.getChildFile ("out.wav"), error));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_EQ (notADirectory.loadFileAsString(), "x");

    dir.deleteRecursively();
}
