/*
 * Assembles the remote's SysEx messages and takes its answers apart again. SysEx builders start a
 * Builder with the command, add their data bytes in that command's order and finish it; NRPN edits
 * become plain control changes instead. Parsers go through getCommand(), so the header test comes
 * before any payload byte is read, and they fill their outputs only on success. Nothing here keeps
 * state between calls.
 */
#include "RemoteProtocol.h"

#include <cmath>

namespace
{
    struct Builder
    {
        explicit Builder (RemoteSysExCommand command)
        {
            bytes = { 0xF0, RemoteProtocol::manufacturer, RemoteProtocol::family, RemoteProtocol::model, (uint8_t) command };
        }

        // The cast keeps the low 8 bits; numeric fields are masked to 7 bits before they get here.
        Builder& add (int byte) { bytes.push_back ((uint8_t) byte); return *this; }

        juce::MidiMessage finish()
        {
            // Appends the end byte to the stored bytes, so a Builder can be finished only once.
            bytes.push_back (0xF7);
            return juce::MidiMessage (bytes.data(), (int) bytes.size());
        }

        std::vector<uint8_t> bytes;
    };
}

int RemoteProtocol::carriedSettingValue (float value, float scale) noexcept
{
    // Rounding matters because a float often lies just below its decimal value: 0.29f x 100 is
    // about 28.999999, which a plain cast would turn into 28 instead of 29.
    return (int) std::lround ((double) value * (double) scale);
}

//==============================================================================
juce::MidiMessage RemoteProtocol::programParameter (int index, int value, int sequence)
{
    // Low byte first: value 100 becomes 8292 and travels as 100, 64; value -1 becomes 8191 and
    // travels as 127, 63. The sequence number wraps after 127.
    return Builder (RemoteSysExCommand::programParameter)
        .add (index & 0x7F).add (lo14 (value)).add (hi14 (value)).add (sequence & 0x7F).finish();
}

juce::MidiMessage RemoteProtocol::systemSetting (int index, int carriedValue, int sequence)
{
    return Builder (RemoteSysExCommand::systemSetting)
        .add (index & 0x7F).add (lo14 (carriedValue)).add (hi14 (carriedValue)).add (sequence & 0x7F).finish();
}

juce::MidiMessage RemoteProtocol::currentProgramName (const std::string& nameBytes)
{
    Builder b (RemoteSysExCommand::currentProgramName);
    for (size_t i = 0; i < 10; ++i)
        b.add (i < nameBytes.size() ? (uint8_t) nameBytes[i] : 0);
    return b.finish();
}

juce::MidiMessage RemoteProtocol::requestProgram (int program)
{
    // High byte first, the reverse of storeProgram(). Program -1 travels as 63, 127.
    return Builder (RemoteSysExCommand::requestProgram).add (hi14 (program)).add (lo14 (program)).finish();
}

juce::MidiMessage RemoteProtocol::sendParameter (int index, int value)
{
    // The index is carried as it is, the value with the offset.
    return Builder (RemoteSysExCommand::sendParameter)
        .add (index & 0x7F).add ((index >> 7) & 0x7F).add (lo14 (value)).add (hi14 (value)).finish();
}

juce::MidiMessage RemoteProtocol::sendProgramName (const std::string& nameBytes)
{
    const auto length = (int) nameBytes.size();
    Builder b (RemoteSysExCommand::sendProgramName);
    // The length goes low 7 bits first, whereas programDump() sends its length high bits first.
    b.add (length & 0x7F).add ((length >> 7) & 0x7F);
    for (auto c : nameBytes)
        b.add ((uint8_t) c);
    return b.add (0).finish();
}

juce::MidiMessage RemoteProtocol::storeProgram (int program)
{
    return Builder (RemoteSysExCommand::storeProgram).add (lo14 (program)).add (hi14 (program)).finish();
}

juce::MidiMessage RemoteProtocol::identityRequest (int token)
{
    return Builder (RemoteSysExCommand::identityRequest).add (token & 0x7F).finish();
}

std::array<juce::MidiMessage, 4> RemoteProtocol::nrpnEdit (int index, bool isSystemSetting, int value)
{
    // Controllers 98 and 99 select the parameter that the data entry controllers 38 and 6 then
    // set, so the number has to go out before the value.
    return { juce::MidiMessage::controllerEvent (1, 98, index & 0x7F),
             juce::MidiMessage::controllerEvent (1, 99, isSystemSetting ? 126 : 127),
             juce::MidiMessage::controllerEvent (1, 38, lo14 (value)),
             juce::MidiMessage::controllerEvent (1, 6, hi14 (value)) };
}

//==============================================================================
juce::MidiMessage RemoteProtocol::identityReply (int token, int detail)
{
    return Builder (RemoteSysExCommand::identityReply).add (token & 0x7F).add (detail & 0x7F).finish();
}

juce::MidiMessage RemoteProtocol::acknowledgement (int status, RemoteSysExCommand command)
{
    return Builder (command).add (status & 0x7F).finish();
}

juce::MidiMessage RemoteProtocol::programDump (const std::string& nameBytes, const std::vector<int>& values)
{
    const auto length = (int) nameBytes.size();
    const auto count = (int) values.size();

    Builder b (RemoteSysExCommand::programDump);
    // Length, count and values all go high byte first, the layout that parseProgramDump() reads
    // back.
    b.add ((length >> 7) & 0x7F).add (length & 0x7F);
    for (auto c : nameBytes)
        b.add ((uint8_t) c);
    b.add (0).add ((count >> 7) & 0x7F).add (count & 0x7F);
    for (auto v : values)
        b.add (hi14 (v)).add (lo14 (v));
    return b.finish();
}

//==============================================================================
bool RemoteProtocol::isRemoteMessage (const uint8_t* data, int size) noexcept
{
    // The null and size tests come first, so that bytes 0 to 4 exist before they, or the command
    // in getCommand(), are read.
    return data != nullptr && size > headerSize && data[0] == 0xF0 && data[1] == manufacturer && data[3] == model;
}

int RemoteProtocol::getCommand (const uint8_t* data, int size) noexcept
{
    // No command byte can equal -1, so callers need just one comparison to reject both foreign
    // messages and other commands.
    return isRemoteMessage (data, size) ? (int) data[4] : -1;
}

bool RemoteProtocol::parseIdentityReply (const uint8_t* data, int size, int& token, int& detail) noexcept
{
    if (size != 8 || getCommand (data, size) != (int) RemoteSysExCommand::identityReply)
        return false;

    token = data[5];
    detail = data[6];
    return true;
}

bool RemoteProtocol::parseAcknowledgement (const uint8_t* data, int size, int& status) noexcept
{
    const auto command = getCommand (data, size);
    // Seven bytes are F0, three header bytes, command, status and F7; longer messages are accepted
    // too, and the status is still byte 5.
    if ((command != (int) RemoteSysExCommand::acknowledgement && command != (int) RemoteSysExCommand::acknowledgementAlt)
        || size < 7)
        return false;

    status = data[5];
    return true;
}

bool RemoteProtocol::parseProgramDump (const uint8_t* data, int size, int maxNameLength, ProgramDump& out)
{
    // F0 + header + command, two length bytes, the name, a spare byte, two count bytes, F7.
    constexpr int fixedBytes = 11;

    // The size test must precede the look at the last byte, and it also covers the two length
    // bytes read next.
    if (getCommand (data, size) != (int) RemoteSysExCommand::programDump || size < fixedBytes
        || data[size - 1] != 0xF7)
        return false;

    const int nameLength = data[5] * 128 + data[6];
    // Once this passes, the two count bytes lie inside the message, so the count can be read and
    // then checked in turn.
    if (nameLength > maxNameLength || size < fixedBytes + nameLength)
        return false;

    // With a 16-byte name and 3 values the count is at 24 and 25, the values fill 26 to 31, and F7
    // at 32 makes the 33 bytes required below.
    const int countOffset = 8 + nameLength;
    const int count = data[countOffset] * 128 + data[countOffset + 1];
    if (size < fixedBytes + nameLength + 2 * count)
        return false;

    ProgramDump dump;
    dump.name.assign (reinterpret_cast<const char*> (data + 7), (size_t) nameLength);
    dump.values.resize ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const int at = countOffset + 2 + 2 * i;
        // Undoes the offset of hi14() and lo14(): bytes 64, 100 give 8292 - 8192 = 100.
        dump.values[(size_t) i] = data[at] * 128 + data[at + 1] - valueOffset;
    }

    // Handed over only when complete, so a refused message leaves the caller's dump as it was.
    out = std::move (dump);
    return true;
}
