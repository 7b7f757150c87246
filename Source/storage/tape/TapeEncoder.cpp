/*
 * Turns a dump into a mono 16-bit WAV image in memory and writes such an image to disk.
 * encodeTapeDump appends leader, dump bytes, filler bytes and tail to one sample vector, passing a
 * single running phase through every tone so that the wave stays continuous. Cancellation is
 * polled between these pieces, and the image is built only after the last poll. writeTapeWavFile
 * is a separate step that replaces the target once the data is completely written.
 */
#include "TapeEncoder.h"
#include "TapeDump.h"

#include <cmath>

namespace
{
    constexpr int leaderChunkCycles = 200;
    constexpr int progressEveryBytes = 32;
    // Adds cycles and bytes as equal steps, so progress follows work items rather than playing
    // time.
    constexpr double progressTotal = TapeSignal::leaderCycles + TapeBankDump::size
                                       + TapeSignal::fillerBytes + TapeSignal::tailCycles;

    // A 1 is two short cycles and a 0 one long cycle, the pairing that the demodulator's bit
    // slicer undoes.
    void appendBit (std::vector<int16_t>& pcm, double& phase, bool one)
    {
        if (one)
            appendTapeTone (pcm, phase, TapeSignal::shortPeriod, 2, TapeSignal::dataAmplitude);
        else
            appendTapeTone (pcm, phase, TapeSignal::longPeriod, 1, TapeSignal::dataAmplitude);
    }

    // The start bit is 0, data goes lowest bit first, and the stop bits are 1. 0xAA is therefore
    // sent as 0, then 0 1 0 1 0 1 0 1, then the stop bits.
    void appendByte (std::vector<int16_t>& pcm, double& phase, uint8_t value)
    {
        appendBit (pcm, phase, false);

        for (int b = 0; b < 8; ++b)
            appendBit (pcm, phase, ((value >> b) & 1) != 0);

        for (int b = 0; b < TapeSignal::stopBits; ++b)
            appendBit (pcm, phase, true);
    }

    void writeLE32 (uint8_t* p, uint32_t v) noexcept
    {
        p[0] = (uint8_t) v;
        p[1] = (uint8_t) (v >> 8);
        p[2] = (uint8_t) (v >> 16);
        p[3] = (uint8_t) (v >> 24);
    }

    void writeLE16 (uint8_t* p, uint32_t v) noexcept
    {
        p[0] = (uint8_t) v;
        p[1] = (uint8_t) (v >> 8);
    }

    void makeWavImage (const std::vector<int16_t>& pcm, juce::MemoryBlock& wav)
    {
        const auto dataSize = (uint32_t) (pcm.size() * 2);
        // The new memory is not cleared; the fields below fill bytes 0 to 43 without a gap.
        wav.setSize ((size_t) TapeSignal::wavHeaderSize + dataSize, false);
        auto* p = static_cast<uint8_t*> (wav.getData());

        std::memcpy (p, "RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes, hence 36 bytes of header plus the data.
        writeLE32 (p + 4, dataSize + 36);
        std::memcpy (p + 8, "WAVEfmt ", 8);
        writeLE32 (p + 16, 16);
        writeLE16 (p + 20, 1);
        writeLE16 (p + 22, 1);
        writeLE32 (p + 24, (uint32_t) TapeSignal::sampleRate);
        writeLE32 (p + 28, (uint32_t) TapeSignal::sampleRate * 2);
        writeLE16 (p + 32, 2);
        writeLE16 (p + 34, 16);
        std::memcpy (p + 36, "data", 4);
        writeLE32 (p + 40, dataSize);

        uint8_t* out = p + TapeSignal::wavHeaderSize;

        for (auto s : pcm)
        {
            // The cast keeps the two's-complement pattern: -2 becomes 0xFFFE and is stored as FE
            // FF.
            writeLE16 (out, (uint16_t) s);
            out += 2;
        }
    }
}

// Period is in samples. With a period of 4 and a phase of 0, one cycle is 0, -amplitude, 0,
// +amplitude: the minus sign makes each cycle dip first, so falling zero crossings mark the cycle
// boundaries.
void appendTapeTone (std::vector<int16_t>& pcm, double& phase, int period, int cycles, double amplitude)
{
    if (cycles < 1 || period < 1)
        return;

    const double twoPi = juce::MathConstants<double>::twoPi;
    const double step = twoPi / period;
    const int count = cycles * period;

    for (int i = 0; i < count; ++i)
    {
        const double s = std::round (-amplitude * std::sin (phase));
        // Limiting before the cast matters for amplitudes above 32767, which int16_t cannot hold.
        pcm.push_back ((int16_t) juce::jlimit (-32768.0, 32767.0, s));

        phase += step;

        if (phase >= twoPi)
            phase -= twoPi;
    }
}

bool encodeTapeDump (const uint8_t* dump, size_t size, juce::MemoryBlock& wav, juce::String& error,
                     const std::atomic<bool>* cancel, const std::function<void (double)>& progress)
{
    wav.reset();

    auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    auto report = [&progress] (double done)
    {
        if (progress)
            progress (std::min (done / progressTotal, 1.0));
    };
    // Every failure goes through here, so the caller gets an empty wav with the reason.
    auto fail = [&] (const char* reason)
    {
        wav.reset();
        error = reason;
        return false;
    };

    if (dump == nullptr || size < (size_t) TapeBankDump::size)
        return fail ("bank buffer too small");

    std::vector<int16_t> pcm;
    pcm.reserve ((size_t) TapeSignal::reservedSamples);
    double phase = 0.0;

    for (int done = 0; done < TapeSignal::leaderCycles;)
    {
        if (cancelled())
            return fail ("cancelled");

        // Short chunks let a cancel take effect within the leader; the last chunk may be smaller.
        const int chunk = std::min (leaderChunkCycles, TapeSignal::leaderCycles - done);
        appendTapeTone (pcm, phase, TapeSignal::shortPeriod, chunk, TapeSignal::leaderAmplitude);
        done += chunk;
        report (done);
    }

    for (int i = 0; i < TapeBankDump::size; ++i)
    {
        if (cancelled())
            return fail ("cancelled");

        appendByte (pcm, phase, dump[i]);

        // Reports at bytes 0, 32, 64 and so on up to 5504, which makes 173 calls instead of 5505.
        if (i % progressEveryBytes == 0)
            report (TapeSignal::leaderCycles + i + 1);
    }

    report (TapeSignal::leaderCycles + TapeBankDump::size);

    for (int i = 0; i < TapeSignal::fillerBytes; ++i)
    {
        if (cancelled())
            return fail ("cancelled");

        appendByte (pcm, phase, TapeSignal::fillerValue);
    }

    report (TapeSignal::leaderCycles + TapeBankDump::size + TapeSignal::fillerBytes);

    if (cancelled())
        return fail ("cancelled");

    appendTapeTone (pcm, phase, TapeSignal::shortPeriod, TapeSignal::tailCycles, TapeSignal::leaderAmplitude);
    report (progressTotal);

    error = {};

    // A progress callback may itself have raised the flag, so it is checked once more before the
    // image is built.
    if (cancelled())
        return fail ("cancelled");

    makeWavImage (pcm, wav);
    return true;
}

bool writeTapeWavFile (const juce::MemoryBlock& wav, const juce::File& target, juce::String& error)
{
    // The data goes to a temporary file first, so a failed write leaves an existing target
    // untouched; the object deletes the temporary file when it goes out of scope.
    juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
        {
            error = "could not create " + temp.getFile().getFullPathName();
            return false;
        }

        const bool written = out.write (wav.getData(), wav.getSize());
        // The stream buffers its output, so a full disk may show only in the status after the
        // flush.
        out.flush();

        if (! written || out.getStatus().failed())
        {
            error = "could not write " + temp.getFile().getFullPathName();
            return false;
        }
    }

    // The block above has closed the stream, so the size is final and no open handle hinders the
    // replacement. A short file is rejected before it can reach the target.
    if (temp.getFile().getSize() != (juce::int64) wav.getSize())
    {
        error = "could not write " + temp.getFile().getFullPathName();
        return false;
    }

    if (! temp.overwriteTargetFileWithTemporary())
    {
        error = "could not replace " + target.getFullPathName();
        return false;
    }

    error = {};
    return true;
}
