#pragma once

#include "OrnFlowContext.h"
#include "OrnLifetimeGuard.h"
#include "TapeEncodeJob.h"

#include <memory>

/** Half a bank to and from ZEL4400 tape recordings. Export renders programs 0-63 or 64-127 as a
    WAV recording, encoded on a thread of its own, that the user then saves where they like.
    Import decodes a recording and, after two questions, overwrites programs 0-63 or 64-127.

    Message thread only (the encoder reports back through the context's post). Callbacks that
    arrive after this object is gone do nothing. */
class OrnTapeFlows
{
public:
    explicit OrnTapeFlows (OrnFlowContext context);

    void exportTape();
    void importTape();

    /** "ZEL4400 0-63 15 Dec 2026 14-03-05.wav". */
    static juce::String exportFileName (const juce::String& label, juce::Time time);

    static constexpr const char* exportTitle = "Export ZEL4400 tape";
    static constexpr const char* exportQuestion = "Export which program bank as an ZEL4400 tape WAV?";
    static constexpr const char* encodingMessage = "Encoding tape audio...";
    static constexpr const char* folderFailedMessage = "Error happened when creating a directory for a temporary file.";
    static constexpr const char* dumpFailedMessage = "Could not prepare ZEL tape data. Please try again.";
    static constexpr const char* encodeFailedMessage = "Could not encode ZEL tape data. Please try again.";
    static constexpr const char* saveFailedTitle = "Failed to save file";
    static constexpr const char* saveFailedMessage = "Failed to write the ZEL tape WAV.";
    static constexpr const char* importFailedTitle = "Failed to import ZEL tape";
    static constexpr const char* unreadableMessage = "Could not read the selected file.";
    static constexpr const char* tooLargeMessage = "The selected file is larger than a tape recording of 64 programs can be.";
    /** A recording of 64 programs lasts under two minutes: under 90 MB even as stereo 32-bit
        samples at 96 kHz. A larger file is no tape, and is refused before it is read. */
    static constexpr juce::int64 maxRecordingBytes = 128 * 1024 * 1024;
    static constexpr const char* undecodableMessage = "The file could not be decoded as an ZEL4400 tape dump.";
    static constexpr const char* importTitle = "Import ZEL4400 tape";
    static constexpr const char* importQuestion = "Overwrite which program bank with the 64 decoded programs?";
    static constexpr const char* confirmTitle = "Confirm overwrite";
    static constexpr const char* confirmFormat = "Overwrite programs %s with the imported ZEL4400 programs?";
    static constexpr const char* noDecoderReason = "this system has no decoder for AAC or M4A recordings; convert the recording to WAV first";

private:
    void exportTapeBank (int result);
    void onTapeEncodeFinished (const TapeEncodeResult& result, const std::shared_ptr<OrnFlowAlerts::Progress>& progress);
    void onTapeSaveChosen (const juce::File& temporary, const juce::File& chosen);
    void importTapeFile (const juce::File& chosen);
    void confirmTapeImport (int result, const std::shared_ptr<std::vector<uint8_t>>& dump);
    void applyTapeDump (const std::vector<uint8_t>& dump, int base);

    OrnFlowContext context;
    OrnLifetimeGuard lifetime; // last, so that it goes first

    JUCE_DECLARE_NON_COPYABLE (OrnTapeFlows)
};
