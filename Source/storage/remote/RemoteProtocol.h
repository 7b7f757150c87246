#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <vector>

/** Command byte (offset 4) of the SysEx messages exchanged with the hardware remote. */
enum class RemoteSysExCommand : uint8_t
{
    programParameter = 0x00,
    systemSetting = 0x02,
    currentProgramName = 0x04,
    requestProgram = 0x0A,
    programDump = 0x0B,
    sendParameter = 0x0E,
    acknowledgement = 0x0F,
    sendProgramName = 0x10,
    acknowledgementAlt = 0x11,
    storeProgram = 0x12,
    identityReply = 0x7E,
    identityRequest = 0x7F
};

/** Progress of a program transfer: (0..1, done, text). A text that starts with "Error:" reports
    a failed transfer; it always comes with done set. */
using TransferProgressCallback = std::function<void (double progress, bool done, const juce::String& text)>;

/** Sends one message to the remote at once; transfers hold one so that they need no device. */
using RemoteSendFunction = std::function<void (const juce::MidiMessage& message)>;

/** Runs a function on the message thread, later. */
using MessageThreadPoster = std::function<void (std::function<void()> work)>;

/** Runs a function on the message thread after a delay in milliseconds. */
using DelayedCall = std::function<void (int milliseconds, std::function<void()> work)>;

/** A steady millisecond counter; transfers measure their time-outs with it. */
using MillisecondClock = std::function<uint32_t()>;

/** The wire format of the hardware remote: every message is F0 05 10 01, a command byte, 7-bit
    data and F7. 14-bit quantities travel as two 7-bit bytes of (value + 8192); the byte order
    differs between commands and is part of the protocol. Builders give complete messages;
    parsers check the whole length before they read anything. */
class RemoteProtocol
{
public:
    static constexpr uint8_t manufacturer = 0x05;
    static constexpr uint8_t family = 0x10;
    static constexpr uint8_t model = 0x01;
    static constexpr int headerSize = 4;
    static constexpr int valueOffset = 8192;

    /** Value + 8192, split into the low and high 7 bits. */
    static uint8_t lo14 (int value) noexcept { return (uint8_t) ((value + valueOffset) & 0x7F); }
    static uint8_t hi14 (int value) noexcept { return (uint8_t) (((value + valueOffset) >> 7) & 0x7F); }

    /** The integer that carries a system setting: value x display scale, rounded to nearest,
        so that the receiver's value / scale gives back the value that was sent. */
    static int carriedSettingValue (float value, float scale) noexcept;

    //==============================================================================
    // Messages to the remote

    static juce::MidiMessage programParameter (int index, int value, int sequence);
    static juce::MidiMessage systemSetting (int index, int carriedValue, int sequence);

    /** The first ten bytes of the name, zero-filled. */
    static juce::MidiMessage currentProgramName (const std::string& nameBytes);

    /** Program -1 asks for the remote's current program. */
    static juce::MidiMessage requestProgram (int program);
    static juce::MidiMessage sendParameter (int index, int value);
    static juce::MidiMessage sendProgramName (const std::string& nameBytes);
    static juce::MidiMessage storeProgram (int program);
    static juce::MidiMessage identityRequest (int token);

    /** The four control changes (channel 1) of an edit as NRPN: parameter number LSB, MSB (127
        for a program parameter, 126 for a system setting), data entry LSB, MSB of value + 8192. */
    static std::array<juce::MidiMessage, 4> nrpnEdit (int index, bool isSystemSetting, int value);

    //==============================================================================
    // Messages from the remote (also what a simulated remote sends)

    static juce::MidiMessage identityReply (int token, int detail);
    static juce::MidiMessage acknowledgement (int status, RemoteSysExCommand command = RemoteSysExCommand::acknowledgement);

    /** A program dump: the name bytes, one spare byte, the value count and the values. */
    static juce::MidiMessage programDump (const std::string& nameBytes, const std::vector<int>& values);

    //==============================================================================
    // Parsers; sizes count F0 and F7.

    /** F0, then bytes 1 and 3 of the header, and a command byte. */
    static bool isRemoteMessage (const uint8_t* data, int size) noexcept;
    static int getCommand (const uint8_t* data, int size) noexcept;

    /** An 8-byte identity reply; token and detail are filled in when true. */
    static bool parseIdentityReply (const uint8_t* data, int size, int& token, int& detail) noexcept;

    /** An acknowledgement (command 0F or 11) with its status byte; false for anything else. */
    static bool parseAcknowledgement (const uint8_t* data, int size, int& status) noexcept;

    struct ProgramDump
    {
        std::string name;
        std::vector<int> values;
    };

    /** A program dump whose name, count and values all lie inside the message and whose last
        byte is F7; a name longer than maxNameLength is refused. */
    static bool parseProgramDump (const uint8_t* data, int size, int maxNameLength, ProgramDump& out);

private:
    RemoteProtocol() = delete;
};
