/*
 * Tests the messages exchanged with the remote at byte level. Outgoing messages are compared with
 * complete byte lists, each step of each system setting is sent through an engine as NRPN and must
 * come back unchanged, and a program dump is built, parsed again and then damaged to see it
 * refused. The message tests need no device or thread, only the bytes themselves.
 */
#include <gtest/gtest.h>

#include "OrnEngine.h"

#include "RemoteProtocol.h"

#include <vector>

namespace
{
    // Widened to int so that the bytes compare directly with the integer lists of the cases.
    std::vector<int> bytesOf (const juce::MidiMessage& m)
    {
        return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    struct MessageCase
    {
        const char* what;
        juce::MidiMessage message;
        std::vector<int> expected;
    };
}

TEST (RemoteProtocol, MessagesToTheRemoteAreByteExact)
{
    // Signed values travel with 8192 added and split into two 7-bit halves: -12 becomes 8180,
    // which is 0x74 low and 0x3F high. The order of the halves depends on the command. A program
    // request puts the high one first, so 5 gives 0x40 0x05, while storing sends 0x05 0x40.
    const std::vector<MessageCase> cases {
        { "request program -1", RemoteProtocol::requestProgram (-1), { 0xF0, 0x05, 0x10, 0x01, 0x0A, 0x3F, 0x7F, 0xF7 } },
        { "request program 5", RemoteProtocol::requestProgram (5), { 0xF0, 0x05, 0x10, 0x01, 0x0A, 0x40, 0x05, 0xF7 } },
        { "store program 5, lo before hi", RemoteProtocol::storeProgram (5), { 0xF0, 0x05, 0x10, 0x01, 0x12, 0x05, 0x40, 0xF7 } },
        { "name FLUTE", RemoteProtocol::sendProgramName ("FLUTE"),
          { 0xF0, 0x05, 0x10, 0x01, 0x10, 0x05, 0x00, 0x46, 0x4C, 0x55, 0x54, 0x45, 0x00, 0xF7 } },
        { "send parameter 123 = -12", RemoteProtocol::sendParameter (123, -12), { 0xF0, 0x05, 0x10, 0x01, 0x0E, 0x7B, 0x00, 0x74, 0x3F, 0xF7 } },
        { "edit echo parameter 7 = 3, sequence 9", RemoteProtocol::programParameter (7, 3, 9), { 0xF0, 0x05, 0x10, 0x01, 0x00, 0x07, 0x03, 0x40, 0x09, 0xF7 } },
        { "setting 0.5 x 10", RemoteProtocol::systemSetting (2, RemoteProtocol::carriedSettingValue (0.5f, 10.0f), 0),
          { 0xF0, 0x05, 0x10, 0x01, 0x02, 0x02, 0x05, 0x40, 0x00, 0xF7 } },
        { "identity request", RemoteProtocol::identityRequest (3), { 0xF0, 0x05, 0x10, 0x01, 0x7F, 0x03, 0xF7 } },
        { "current name, zero-filled", RemoteProtocol::currentProgramName ("AB"),
          { 0xF0, 0x05, 0x10, 0x01, 0x04, 0x41, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (c.message), c.expected) << c.what;
}

TEST (RemoteProtocol, EverySettingStepSurvivesItsOwnEcho)
{
    // A setting goes out as value x scale and is applied back as carried / scale, by the
    // engine from the NRPN echo and by the remote from the SysEx: each step a control can set
    // must come back exactly, negative values and fine scales included.
    for (int i = 0; i < OrnEngine::numSystemSettings; ++i)
    {
        const auto& spec = OrnEngine::getSystemSettingSpec (i);
        SCOPED_TRACE (spec.name);
        // A new engine for each setting, so that no value or NRPN state carries over from the one
        // before.
        OrnEngine engine;

        // Counts in whole steps instead of adding up fractions, which would gather rounding
        // errors. Rounding the limits keeps a product just below a whole number from losing the
        // last step.
        for (auto k = (int) std::lround (spec.minimum * spec.scale); k <= (int) std::lround (spec.maximum * spec.scale); ++k)
        {
            const float value = (float) k / spec.scale;
            ASSERT_EQ (RemoteProtocol::carriedSettingValue (value, spec.scale), k) << value;

            engine.setSystemSetting (i, value);
            // One edit is a series of short messages, fed to the engine in the order given.
            for (const auto& m : RemoteProtocol::nrpnEdit (i, true, RemoteProtocol::carriedSettingValue (value, spec.scale)))
                engine.handleMidi (m.getRawData()[0], m.getRawData()[1], m.getRawData()[2]);

            ASSERT_EQ (engine.getSystemSetting (i), value) << k;
        }
    }

    // Scaled values go to the nearest whole number, not towards zero: -5.6 becomes -6 and 674.9
    // becomes 675.
    EXPECT_EQ (RemoteProtocol::carriedSettingValue (-0.56f, 10.0f), -6);
    EXPECT_EQ (RemoteProtocol::carriedSettingValue (0.6749f, 1000.0f), 675);
}

TEST (RemoteProtocol, DumpRoundTripAndLengthChecks)
{
    // Includes both ends of what two 7-bit halves can carry once 8192 is added, 0 and 16383.
    const std::vector<int> values { -12, 0, 100, -8192, 8191 };
    const auto message = RemoteProtocol::programDump ("SAX", values);
    const auto bytes = bytesOf (message);
    // Eleven fixed bytes, three letters of name and two bytes per value: 24 in all.
    ASSERT_EQ (bytes.size(), 11u + 3u + 2u * values.size());

    RemoteProtocol::ProgramDump dump;
    ASSERT_TRUE (RemoteProtocol::parseProgramDump (message.getRawData(), message.getRawDataSize(), 10, dump));
    EXPECT_EQ (dump.name, "SAX");
    EXPECT_EQ (dump.values, values);

    // Every truncation keeps F7 last but loses bytes that the lengths announce.
    for (size_t cut = 1; cut + 5 < bytes.size(); ++cut)
    {
        // Drops the end byte along with the cut ones and puts it back, so the result is shorter by
        // exactly the cut. With 24 bytes the loop goes from 23 down to 6.
        std::vector<uint8_t> shortened (bytes.begin(), bytes.end() - (long) cut - 1);
        shortened.push_back (0xF7);
        EXPECT_FALSE (RemoteProtocol::parseProgramDump (shortened.data(), (int) shortened.size(), 10, dump)) << "cut " << cut;
    }

    // The length stays right here and only the end byte is wrong, so this refusal rests on the
    // missing F7.
    std::vector<uint8_t> noEnd (bytes.begin(), bytes.end() - 1);
    noEnd.push_back (0x00);
    EXPECT_FALSE (RemoteProtocol::parseProgramDump (noEnd.data(), (int) noEnd.size(), 10, dump));

    // The name has eleven letters, one more than the limit of 10 passed to the parser. The same
    // bytes pass with a limit of 32, so the limit alone causes the refusal.
    const auto longName = RemoteProtocol::programDump ("ELEVENCHARS", values);
    EXPECT_FALSE (RemoteProtocol::parseProgramDump (longName.getRawData(), longName.getRawDataSize(), 10, dump));
    EXPECT_TRUE (RemoteProtocol::parseProgramDump (longName.getRawData(), longName.getRawDataSize(), 32, dump));
}
