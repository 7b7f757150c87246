// Tape recordings as the import decodes them: the first byte chooses between a whole recording
// file (WAV, or any format the framework reads) and raw 16-bit samples at a rate and with
// options from the next bytes, as the bit slicer sees them.
#include "FuzzEntryPoint.h"
#include "TapeDecoder.h"
#include "TapeDump.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    uint8_t dump[TapeBankDump::size];
    juce::String error;

    if ((data[0] & 1) == 0)
    {
        decodeTapeRecording (data + 1, size - 1, dump, error);
        return 0;
    }

    if (size < 8)
        return 0;

    const int rates[] = { 8000, 11025, 22050, 44100, 48000, 96000, 192000, 1 };
    TapeDecodeOptions options;
    options.polarity = data[1] % 3;
    options.stop_bits = 1 + (data[1] >> 2) % 2;
    options.period_threshold_us = 100.0f + (float) data[2] * 8.0f;
    const int rate = rates[data[3] % 8];

    std::vector<int16_t> samples ((size - 4) / 2);
    std::memcpy (samples.data(), data + 4, samples.size() * 2);

    if (decodeTapeDump (samples.data(), samples.size(), rate, dump, options, error))
        scoreTapeDump (dump);

    return 0;
}
