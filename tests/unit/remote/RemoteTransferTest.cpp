/*
 * Drives a RemoteDeviceLink against a simulated remote and checks the bytes that go out, the bank
 * and edit buffer that result, and the listener and progress calls raised on the way. A test sets
 * up the remote's behaviour, usually connects, starts a transfer on the link, then pumps the rig's
 * loop until the answers are in. Time is a separate matter: the loop's clock is moved by hand with
 * advance(), which lets a time-out be checked just before and just after it is due. Pending
 * messages must therefore be pumped through before the clock is moved, or a time-out could
 * overtake an answer.
 */
#include <gtest/gtest.h>

#include "RemoteTestRig.h"
#include "engine/RecordingListener.h"

namespace
{
    // Widens the raw bytes to int, so that expected messages can be written as brace lists holding
    // run-time ints such as a parameter index. With a vector of uint8_t those would be narrowing
    // conversions and would not compile.
    std::vector<int> bytesOf (const juce::MidiMessage& m)
    {
        return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    using Bytes = std::vector<int>;

    /** In-range values that differ from program to program and from the factory bank. */
    FakeRemote::StoredProgram remoteProgram (const OrnEngine& engine, int program, const std::string& name)
    {
        // The values are stored in parameter order, because a dump identifies them by position
        // alone.
        FakeRemote::StoredProgram p { name, {} };
        for (int i = 0; i < OrnEngine::numParameters; ++i)
        {
            const int lo = engine.getParameterMin (i), hi = engine.getParameterMax (i);
            // The modulo folds the pattern into the parameter's own range, both ends included. For
            // program 2, parameter 5 and a range of -50 to 50, the sum is 14 + 15 + 1 = 30, 30 %
            // 101 stays 30, and the value is -20. The result depends on nothing but program, index
            // and range, so tests call this again later to rebuild the expected values instead of
            // keeping them.
            p.values.push_back (lo + (program * 7 + i * 3 + 1) % (hi - lo + 1));
        }
        return p;
    }

    // Reads the stored program in the bank, not the edit buffer. The two differ while there are
    // unsaved edits, so tests compare them separately.
    std::vector<int> slotValues (const OrnEngine& engine, int program)
    {
        std::vector<int> values;
        for (int i = 0; i < OrnEngine::numParameters; ++i)
            values.push_back (engine.getProgramRecord (program).getValue (i));
        return values;
    }

    std::vector<int> editBufferValues (const OrnEngine& engine)
    {
        std::vector<int> values;
        for (int i = 0; i < OrnEngine::numParameters; ++i)
            values.push_back (engine.getEditBuffer().getValue (i));
        return values;
    }

    // Takes a copy, so a snapshot made before a transfer keeps its contents while the engine's
    // bank changes underneath.
    std::vector<uint8_t> bankBytes (const OrnEngine& engine)
    {
        return std::vector<uint8_t> (engine.getBankData(), engine.getBankData() + OrnEngine::bankSize);
    }

    // Member order matters here: registration binds to the rig's engine and to listener, so both
    // must be declared before it. Destruction runs in reverse, which ends the registration while
    // engine and listener still exist.
    struct LinkFixture : ::testing::Test
    {
        RemoteRig rig;
        RecordingListener listener;
        ScopedRegistration registration { *rig.engine, listener };
        ProgressLog log;

        OrnEngine& engine() { return *rig.engine; }

        // Waits for a final report, whether it tells of success or failure, so callers still have
        // to check the last entry's text. The result must be asserted, since false means that no
        // such report came.
        bool waitDone() { return rig.loop.pumpUntil ([this] { return log.doneCount > 0; }); }
    };
}

//==============================================================================
TEST_F (LinkFixture, HandshakeConnectsTheInputThatAnsweredWithTheCurrentToken)
{
    // Listening starts inside this call, before the loop has run and the request has reached the
    // remote, so an early reply cannot be missed.
    rig.link->setRemoteDevice (FakeRemote::outputId);
    EXPECT_TRUE (rig.ports.listening);

    rig.loop.settle();
    ASSERT_EQ (rig.remote.sentMessages().size(), 1u);
    // Byte 5 is the token, 0 for this first request. The remote has to send the same number back
    // for its reply to count.
    EXPECT_EQ (bytesOf (rig.remote.sentMessages()[0]), (Bytes { 0xF0, 0x05, 0x10, 0x01, 0x7F, 0x00, 0xF7 }));
    EXPECT_FALSE (rig.link->isConnected()) << "connected only when the wait is over";

    ASSERT_TRUE (rig.waitForIdentityReply());
    // A matching reply does not connect by itself: the link waits out the full 500 ms. At 499 ms
    // it is still unconnected, and the one further millisecond completes the wait.
    rig.loop.advance (499);
    EXPECT_FALSE (rig.link->isConnected());
    rig.loop.advance (1);

    EXPECT_TRUE (rig.link->isConnected());
    EXPECT_FALSE (rig.ports.listening);
    EXPECT_EQ (rig.ports.remoteInput, FakeRemote::inputId);
    EXPECT_EQ (rig.link->getRemoteInputIdentifier(), FakeRemote::inputId);
    EXPECT_EQ (rig.link->getIdentityDetail(), 42);
    EXPECT_EQ (rig.link->getIdentityToken(), 1) << "a late reply to the old request no longer matches";
    // Choosing a device first raises remoteDisconnected, even though nothing was connected before.
    // Listeners must cope with that call coming without an earlier remoteConnected.
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "remoteDisconnected", "remoteConnected" }));

    // The same device again: nothing sent, nothing raised.
    listener.calls.clear();
    rig.remote.clearSent();
    rig.link->setRemoteDevice (FakeRemote::outputId);
    rig.loop.settle();
    // 600 ms is longer than the 500 ms identity wait, so a handshake started by mistake would have
    // shown its outcome by now.
    rig.loop.advance (600);
    EXPECT_TRUE (rig.remote.sentMessages().empty());
    EXPECT_TRUE (listener.calls.empty());

    rig.link->setRemoteDevice (RemoteDeviceLink::noDevice);
    rig.loop.settle();
    EXPECT_TRUE (rig.remote.sentMessages().empty());
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "remoteDisconnected" }));
    EXPECT_FALSE (rig.link->isOutputOpen());
    EXPECT_TRUE (rig.ports.remoteInput.isEmpty());
}

TEST_F (LinkFixture, WrongOrMissingIdentityRepliesAreRejectedAfterTheWait)
{
    struct Case { const char* what; std::vector<uint8_t> reply; };
    // The replies differ from a good one in one respect apiece. In a good reply of 8 bytes, byte 5
    // is the token and byte 6 the identity detail, here 0x2A, which is 42.
    const std::vector<Case> cases {
        { "no reply", {} },
        { "stale token", { 0xF0, 0x05, 0x10, 0x01, 0x7E, 0x05, 0x2A, 0xF7 } },
        { "size other than 8", { 0xF0, 0x05, 0x10, 0x01, 0x7E, 0x00, 0x2A, 0x00, 0xF7 } },
        { "byte 3 other than 01", { 0xF0, 0x05, 0x10, 0x02, 0x7E, 0x00, 0x2A, 0xF7 } },
        { "byte 1 other than 05", { 0xF0, 0x06, 0x10, 0x01, 0x7E, 0x00, 0x2A, 0xF7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh rig for each case starts the token and the connection state anew, so the outcome
        // of one case cannot carry over into the next.
        RemoteRig r;
        RecordingListener l;
        ScopedRegistration reg (*r.engine, l);
        r.remote.answersIdentity = false;

        r.link->setRemoteDevice (FakeRemote::outputId);
        const int token = r.link->getIdentityToken();
        auto reply = c.reply;
        // Puts the current token into the 8-byte replies, so that they are turned down for the
        // fault in their name and not for a wrong token. The stale case keeps its 0x05. Building a
        // std::string makes this a comparison of text; two const char pointers would be compared
        // by address.
        if (reply.size() == 8 && c.what != std::string ("stale token"))
            reply[5] = (uint8_t) token;
        if (! reply.empty())
            r.remote.say (FakeRemote::inputId, juce::MidiMessage (reply.data(), (int) reply.size()));

        r.loop.settle();
        r.loop.advance (500);

        EXPECT_FALSE (r.link->isConnected());
        EXPECT_FALSE (r.link->isOutputOpen());
        // After a failed handshake the choice falls back to noDevice. This differs from an output
        // that cannot be opened, where the chosen identifier is kept.
        EXPECT_EQ (r.link->getRemoteDevice(), RemoteDeviceLink::noDevice);
        EXPECT_EQ (l.count ("remoteDeviceRejected"), 1);
        EXPECT_EQ (l.count ("remoteConnected"), 0);
    }
}

TEST_F (LinkFixture, AReplyOnAnyInputConnectsThatInput)
{
    // The simulated remote stays silent, so the reply sent through "keyboard-in" is the one that
    // can complete the handshake. The input is picked by where the reply arrives, not by a name
    // that matches the output.
    rig.remote.answersIdentity = false;
    rig.link->setRemoteDevice (FakeRemote::outputId);
    rig.remote.say ("keyboard-in", RemoteProtocol::identityReply (rig.link->getIdentityToken(), 7));
    ASSERT_TRUE (rig.waitForIdentityReply());
    rig.loop.advance (500);

    EXPECT_TRUE (rig.link->isConnected());
    EXPECT_EQ (rig.ports.remoteInput, "keyboard-in");
}

TEST_F (LinkFixture, AnOutputThatDoesNotOpenIsRejectedAtOnce)
{
    rig.link->setRemoteDevice ("no-such-output");
    // Checked before the loop runs at all: both calls are made from within setRemoteDevice, with
    // no 500 ms wait. The later advance shows that no second rejection follows from a timer.
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "remoteDisconnected", "remoteDeviceRejected" }));
    EXPECT_FALSE (rig.ports.listening);
    EXPECT_EQ (rig.link->getRemoteDevice(), "no-such-output") << "the choice is kept, without ports";

    rig.loop.settle();
    rig.loop.advance (1000);
    EXPECT_TRUE (rig.remote.sentMessages().empty());
    EXPECT_EQ (listener.count ("remoteDeviceRejected"), 1);
}

TEST_F (LinkFixture, LosingTheRemoteInputDisconnects)
{
    ASSERT_TRUE (rig.connect());
    listener.calls.clear();

    rig.link->midiDevicesChanged();
    EXPECT_TRUE (rig.link->isConnected()) << "the remote's input is still listed";

    // Replaces the list of inputs with one that lacks the remote's. The link learns of it through
    // the next midiDevicesChanged call, which compares the connected input with the list.
    rig.ports.inputs = { "keyboard-in" };
    rig.link->midiDevicesChanged();
    EXPECT_FALSE (rig.link->isConnected());
    EXPECT_EQ (rig.link->getRemoteDevice(), RemoteDeviceLink::noDevice);
    // The device change is passed on to listeners both times, also when the connection was not
    // affected, and it comes before remoteDisconnected.
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "midiDevicesChanged", "midiDevicesChanged", "remoteDisconnected" }));
}

//==============================================================================
TEST_F (LinkFixture, EditsTravelAsNrpnAndAsTheRemotesSysEx)
{
    // A negative value shows the 14-bit offset form best; use the lowest value of a parameter
    // whose range goes below zero.
    int parameter = -1;
    // Looks for the first parameter with a negative minimum, so the test does not depend on a
    // fixed index. The assertion after the loop stops the test if there is none, as -1 would
    // otherwise be used as an index.
    for (int i = 0; i < OrnEngine::numParameters && parameter < 0; ++i)
        if (engine().getParameterMin (i) < 0)
            parameter = i;
    ASSERT_GE (parameter, 0);
    const int v = engine().getParameterMin (parameter);
    {
        // The edit lock is held for changes to the engine. The inner block releases it before the
        // link is called.
        const OrnEngine::EditLock::ScopedLockType guard (engine().getEditLock());
        engine().setParameter (parameter, v);
    }

    // Without a remote only the NRPN goes out, and the sequence number stays.
    rig.link->sendProgramParameter (parameter);
    ASSERT_EQ (rig.queued.size(), 4u);
    // Controllers 98 and 99 select the NRPN, 38 and 6 carry the low and high 7 bits of the value.
    // Adding 8192 makes a negative value fit in 14 unsigned bits: -50 becomes 8142, sent as 78 and
    // 63, since 63 x 128 + 78 = 8142. The selection has to precede the data.
    EXPECT_EQ (rig.queued[0], (std::array<int, 3> { 0xB0, 98, parameter }));
    EXPECT_EQ (rig.queued[1], (std::array<int, 3> { 0xB0, 99, 127 }));
    EXPECT_EQ (rig.queued[2], (std::array<int, 3> { 0xB0, 38, (v + 8192) & 0x7F }));
    EXPECT_EQ (rig.queued[3], (std::array<int, 3> { 0xB0, 6, (v + 8192) >> 7 }));

    ASSERT_TRUE (rig.connect());
    rig.remote.clearSent();
    // Both logs are emptied after connecting, because the handshake request and the four earlier
    // controller messages would shift the indices used below.
    rig.queued.clear();

    rig.link->sendProgramParameter (parameter);
    rig.loop.settle();
    ASSERT_EQ (rig.remote.sentMessages().size(), 1u);
    EXPECT_EQ (bytesOf (rig.remote.sentMessages()[0]),
               (Bytes { 0xF0, 0x05, 0x10, 0x01, 0x00, parameter, (v + 8192) & 0x7F, (v + 8192) >> 7, 0x00, 0xF7 }))
        << "the first echo to reach the remote carries sequence 0";

    int setting = -1;
    // Needs a setting with a scale of 10 whose range includes 0.5, so that the expected bytes can
    // be written out: 0.5 x 10 + 8192 = 8197, which is 0x40 x 128 + 0x05.
    for (int i = 0; i < OrnEngine::numSystemSettings && setting < 0; ++i)
        if (juce::exactlyEqual (OrnEngine::getSystemSettingScale (i), 10.0f) && OrnEngine::getSystemSettingMin (i) <= 0.5f
            && OrnEngine::getSystemSettingMax (i) >= 0.5f)
            setting = i;
    ASSERT_GE (setting, 0);
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine().getEditLock());
        engine().setSystemSetting (setting, 0.5f);
    }
    rig.link->sendSystemSetting (setting);
    rig.loop.settle();
    ASSERT_EQ (rig.remote.sentMessages().size(), 2u);
    EXPECT_EQ (bytesOf (rig.remote.sentMessages()[1]), (Bytes { 0xF0, 0x05, 0x10, 0x01, 0x02, setting, 0x05, 0x40, 0x01, 0xF7 }))
        << "0.5 x 10 is carried as 8197; both echoes share one sequence";
    ASSERT_EQ (rig.queued.size(), 8u);
    EXPECT_EQ (rig.queued[4], (std::array<int, 3> { 0xB0, 98, setting }));
    // System settings use 126 as the high NRPN number where program parameters use 127. That keeps
    // a setting and a parameter with the same index apart.
    EXPECT_EQ (rig.queued[5], (std::array<int, 3> { 0xB0, 99, 126 }));
    EXPECT_EQ (rig.queued[6], (std::array<int, 3> { 0xB0, 38, 0x05 }));
    EXPECT_EQ (rig.queued[7], (std::array<int, 3> { 0xB0, 6, 0x40 }));

    // The sequence number wraps after 128 echoes.
    for (int n = 0; n < 127; ++n)
        rig.link->sendProgramParameter (parameter);
    rig.loop.settle();
    const auto sent = rig.remote.sentMessages();
    ASSERT_EQ (sent.size(), 129u);
    EXPECT_EQ (sent[127].getRawData()[8], 127);
    EXPECT_EQ (sent[128].getRawData()[8], 0);

    rig.remote.clearSent();
    rig.link->sendCurrentProgramName ("FLUTE");
    rig.link->sendToRemoteDevice (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    rig.loop.settle();
    ASSERT_EQ (rig.remote.sentMessages().size(), 2u);
    // The name is filled up with zeros to ten characters, so the message has a fixed length.
    // Unlike the parameter and setting echoes it has no sequence byte. The note-on after it passes
    // through unchanged.
    EXPECT_EQ (bytesOf (rig.remote.sentMessages()[0]),
               (Bytes { 0xF0, 0x05, 0x10, 0x01, 0x04, 'F', 'L', 'U', 'T', 'E', 0, 0, 0, 0, 0, 0xF7 }));
    EXPECT_EQ (bytesOf (rig.remote.sentMessages()[1]), (Bytes { 0x90, 60, 100 }));
}

//==============================================================================
TEST_F (LinkFixture, ReceivingAllProgramsFillsTheBankAndKeepsTheCurrentProgram)
{
    for (int p = 0; p < 128; ++p)
        rig.remote.setProgram (p, remoteProgram (engine(), p, "RMT" + std::to_string (p)));
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine().getEditLock());
        engine().selectProgram (3);
    }
    ASSERT_TRUE (rig.connect());
    rig.remote.clearSent();

    rig.link->receivePrograms (ProgramReceiver::allPrograms, log.callback());
    ASSERT_TRUE (waitDone());

    // One entry for the start, 128 for the programs and one for the end. The entry for program 128
    // already shows a progress of 1.0 but is not marked done, so code that waits for the end must
    // look at the done flag and not at the progress.
    ASSERT_EQ (log.entries.size(), 130u);
    EXPECT_EQ (log.entries.front().text, "Requesting program(s)...");
    EXPECT_EQ (log.entries.front().progress, 0.0);
    for (int p = 0; p < 128; ++p)
    {
        const auto& e = log.entries[(size_t) p + 1];
        EXPECT_EQ (e.text, "Received program " + juce::String (p + 1));
        EXPECT_DOUBLE_EQ (e.progress, (p + 1) / 128.0);
        EXPECT_FALSE (e.done);
    }
    EXPECT_EQ (log.entries.back().text, "All programs received.");
    EXPECT_EQ (log.entries.back().progress, 1.0);
    EXPECT_EQ (log.doneCount, 1);

    const auto requests = rig.remote.sentWithCommand (RemoteSysExCommand::requestProgram);
    ASSERT_EQ (requests.size(), 128u);
    // The program number is sent high byte first with 8192 added: program 3 gives 0x40 and 0x03,
    // and 64 x 128 + 3 = 8195.
    for (int p = 0; p < 128; ++p)
        EXPECT_EQ (requests[(size_t) p].getRawData()[5] * 128 + requests[(size_t) p].getRawData()[6], 8192 + p);

    for (int p = 0; p < 128; ++p)
    {
        EXPECT_EQ (slotValues (engine(), p), remoteProgram (engine(), p, {}).values) << p;
        EXPECT_EQ (engine().getRawProgramName (p), "RMT" + std::to_string (p));
    }
    EXPECT_EQ (engine().getCurrentProgramIndex(), 3);
    EXPECT_EQ (editBufferValues (engine()), slotValues (engine(), 3)) << "the edit buffer is reloaded from the bank";

    // The final report comes before the receiver is released, so the loop has to run once more
    // before isReceiving() turns false.
    rig.loop.settle();
    EXPECT_FALSE (rig.link->isReceiving()) << "a finished receive is released";
}

TEST_F (LinkFixture, ReceivingOneProgramStoresItIntoTheCurrentProgram)
{
    // The remote's current program (9) and the engine's (5) differ on purpose. This shows that the
    // target is chosen by the engine's selection and not by the remote's program number.
    rig.remote.currentProgram = 9;
    rig.remote.setProgram (9, remoteProgram (engine(), 9, "TWELVECHARSX"));
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine().getEditLock());
        engine().selectProgram (5);
    }
    ASSERT_TRUE (rig.connect());
    rig.remote.clearSent();
    const auto before = bankBytes (engine());

    rig.link->receivePrograms (ProgramReceiver::currentProgramOnly, log.callback());
    ASSERT_TRUE (waitDone());

    const auto requests = rig.remote.sentWithCommand (RemoteSysExCommand::requestProgram);
    ASSERT_EQ (requests.size(), 1u);
    // 0x3F and 0x7F make 63 x 128 + 127 = 8191, which is -1 once the offset of 8192 is taken off.
    // That number asks for the remote's current program.
    EXPECT_EQ (bytesOf (requests[0]), (Bytes { 0xF0, 0x05, 0x10, 0x01, 0x0A, 0x3F, 0x7F, 0xF7 }));

    ASSERT_EQ (log.entries.size(), 2u);
    EXPECT_EQ (log.entries[1].text, "Program received.");
    EXPECT_EQ (log.entries[1].progress, 1.0);
    EXPECT_TRUE (log.entries[1].done);

    EXPECT_EQ (slotValues (engine(), 5), remoteProgram (engine(), 9, {}).values);
    EXPECT_EQ (engine().getRawProgramName (5), "TWELVECHAR") << "the first ten characters";
    EXPECT_EQ (editBufferValues (engine()), slotValues (engine(), 5));

    auto after = bankBytes (engine());
    for (int p = 0; p < 128; ++p)
        if (p != 5)
        {
            // A program takes up 135 bytes in the bank, so program p covers p * 135 up to, but not
            // including, (p + 1) * 135. Comparing raw bytes also catches changes to names, which
            // slotValues() would miss.
            EXPECT_TRUE (std::equal (before.begin() + p * 135, before.begin() + (p + 1) * 135, after.begin() + p * 135)) << p;
        }
}

TEST_F (LinkFixture, ReceivesThatGetNoUsableAnswerEndWithAnErrorText)
{
    struct Case { const char* what; int mode; int answerBelow; int badProgram; int advanceMs; const char* text; double progress; };
    // The limit of -1000 also silences the request for the current program, whose number is -1 and
    // so lies below 0. A receive that has had no answer gives up after 3000 ms, one that has
    // already stored programs after 1000 ms. The unreadable dump fails as soon as it is handled,
    // so its clock does not move.
    const std::vector<Case> cases {
        { "silent remote, one program", ProgramReceiver::currentProgramOnly, -1000, -1, 3000, ProgramReceiver::timedOutText, 0.0 },
        { "silent remote, all programs", ProgramReceiver::allPrograms, 0, -1, 3000, ProgramReceiver::timedOutText, 0.0 },
        { "remote stops after five", ProgramReceiver::allPrograms, 5, -1, 1000, ProgramReceiver::timedOutText, 5 / 128.0 },
        { "a program with 60 values", ProgramReceiver::allPrograms, 1000, 2, 0, ProgramReceiver::unreadableText, 2 / 128.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RemoteRig r;
        ProgressLog l;
        for (int p = 0; p < 128; ++p)
            r.remote.setProgram (p, remoteProgram (*r.engine, p, "P" + std::to_string (p)));
        if (c.badProgram >= 0)
        {
            auto bad = remoteProgram (*r.engine, c.badProgram, "BAD");
            // 60 of the 124 values make a requested dump unreadable in this transfer. A dump of
            // the same length that the remote sends unasked is accepted, as a later test shows, so
            // the two paths must keep their separate length rules.
            bad.values.resize (60);
            r.remote.setProgram (c.badProgram, bad);
        }
        r.remote.answerRequestsBelow = c.answerBelow;
        ASSERT_TRUE (r.connect());
        const auto before = bankBytes (*r.engine);
        // Counts the programs stored before the failure: the first unanswered or unreadable one
        // sets the limit. With answers below 5 and no bad program it is min(5, 128) = 5; with
        // answers below 1000 and program 2 bad it is min(1000, 2) = 2. In single-program mode
        // nothing is stored.
        const int kept = c.mode == ProgramReceiver::allPrograms ? juce::jmax (0, juce::jmin (c.answerBelow, c.badProgram < 0 ? 128 : c.badProgram)) : 0;

        // Every program the remote answers arrives before the clock moves on.
        r.link->receivePrograms (c.mode, l.callback());
        // Waits for the opening report plus one report per stored program. The check on doneCount
        // ends the wait as well if the transfer finishes early.
        ASSERT_TRUE (r.loop.pumpUntil ([&] { return (int) l.entries.size() >= 1 + kept || l.doneCount > 0; }));
        if (c.advanceMs > 0)
        {
            // Stops one millisecond short of the limit, so the two checks together pin the
            // time-out to its exact value.
            r.loop.advance (c.advanceMs - 1);
            EXPECT_EQ (l.doneCount, 0) << "not before the time-out";
            r.loop.advance (1);
        }
        ASSERT_TRUE (r.loop.pumpUntil ([&] { return l.doneCount > 0; }));

        EXPECT_EQ (l.entries.back().text, c.text);
        EXPECT_TRUE (l.entries.back().done);
        EXPECT_DOUBLE_EQ (l.entries.back().progress, c.progress);

        // What came before the failure stays stored; nothing after it changes.
        const auto after = bankBytes (*r.engine);
        for (int p = 0; p < 128; ++p)
        {
            if (p < kept)
                EXPECT_EQ (slotValues (*r.engine, p), remoteProgram (*r.engine, p, {}).values) << p;
            else
                EXPECT_TRUE (std::equal (before.begin() + p * 135, before.begin() + (p + 1) * 135, after.begin() + p * 135)) << p;
        }

        // Longer than either time-out, so a timer left running after the failure would report a
        // second end here.
        r.loop.advance (5000);
        EXPECT_EQ (l.doneCount, 1) << "done exactly once";
        EXPECT_FALSE (r.link->isReceiving());
    }
}

TEST_F (LinkFixture, TransfersNeedAnOpenOutput)
{
    // No device has been chosen, so both calls return without a report. A caller that waits for
    // done would wait for ever, and has to check for an open output first.
    rig.link->receivePrograms (ProgramReceiver::allPrograms, log.callback());
    rig.link->sendPrograms (ProgramSender::allPrograms, log.callback());
    rig.loop.settle();
    rig.loop.advance (5000);
    EXPECT_TRUE (log.entries.empty());
    EXPECT_TRUE (rig.remote.sentMessages().empty());
    EXPECT_FALSE (rig.link->isReceiving());
    EXPECT_FALSE (rig.link->isSending());
}

//==============================================================================
TEST_F (LinkFixture, SendingTheCurrentProgramWritesItsEditBufferWithoutSelecting)
{
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine().getEditLock());
        engine().selectProgram (5);
        engine().setProgramName (5, "FLUTE");
        engine().storeProgram (5);
        // Changes the first and the last of the 124 parameters after storing, so the edit buffer
        // no longer matches program 5 in the bank. Sending the stored program instead of the edit
        // buffer would then show up at either end.
        engine().setParameter (0, engine().getParameterMin (0));   // an unsaved edit
        engine().setParameter (123, engine().getParameterMax (123));
    }
    const auto editBefore = editBufferValues (engine());
    ASSERT_TRUE (rig.connect());
    rig.remote.clearSent();
    listener.calls.clear();

    rig.link->sendPrograms (ProgramSender::currentProgramOnly, log.callback());
    ASSERT_TRUE (waitDone());
    // The sender's final report and the remote's storing are awaited separately, as one does not
    // prove that the other has been observed yet.
    ASSERT_TRUE (rig.loop.pumpUntil ([this] { return rig.remote.storedCount() == 1; }));

    const auto sent = rig.remote.sentMessages();
    // One message for the name, one per parameter and one to store. With the name at index 0,
    // parameter n is at index n + 1, which is why sent[124] holds parameter 123 (0x7B).
    ASSERT_EQ (sent.size(), 1u + 124u + 1u);
    EXPECT_EQ (bytesOf (sent.front()), (Bytes { 0xF0, 0x05, 0x10, 0x01, 0x10, 0x05, 0x00, 0x46, 0x4C, 0x55, 0x54, 0x45, 0x00, 0xF7 }));
    // The store message gives the program low byte first: 0x05 and 0x40 make 64 x 128 + 5 = 8197,
    // program 5 plus 8192. The program request uses the opposite byte order, so the two encodings
    // cannot be shared.
    EXPECT_EQ (bytesOf (sent.back()), (Bytes { 0xF0, 0x05, 0x10, 0x01, 0x12, 0x05, 0x40, 0xF7 }));
    EXPECT_EQ (sent[124].getRawData()[5], 0x7B);
    EXPECT_EQ (sent[124].getRawData()[6], 0x00);

    const auto stored = rig.remote.stored (5);
    EXPECT_EQ (stored.name, "FLUTE");
    EXPECT_EQ (stored.values, editBefore) << "unsaved edits reach the remote";

    EXPECT_EQ (editBufferValues (engine()), editBefore) << "the user's edits stay";
    EXPECT_EQ (listener.count ("currentProgramChanged"), 0);

    EXPECT_EQ (log.entries.front().text, "Sending Program...");
    EXPECT_DOUBLE_EQ (log.entries.front().progress, 1.0 / 124.0);
    ASSERT_EQ (log.entries.size(), 124u);
    EXPECT_EQ (log.entries.back().text, "Completed.");
    EXPECT_EQ (log.entries.back().progress, 1.0);
    EXPECT_EQ (log.doneCount, 1);

    rig.loop.settle();
    EXPECT_FALSE (rig.link->isSending());
}

TEST_F (LinkFixture, SendingAllProgramsWritesTheWholeBankInOrder)
{
    ASSERT_TRUE (rig.connect());
    rig.link->sendPrograms (ProgramSender::allPrograms, log.callback());
    ASSERT_TRUE (waitDone());
    ASSERT_TRUE (rig.loop.pumpUntil ([this] { return rig.remote.storedCount() == 128; }));

    EXPECT_EQ (log.entries.front().text, "Sending Program 1/128");
    // Progress counts parameters across the whole bank, 124 x 128 = 15872 steps, so it rises
    // steadily instead of starting over with each program.
    EXPECT_DOUBLE_EQ (log.entries.front().progress, 1.0 / (124.0 * 128.0));
    EXPECT_EQ (log.entries.back().text, "Completed.");
    EXPECT_EQ (log.doneCount, 1);

    double last = 0.0;
    for (auto& e : log.entries)
    {
        EXPECT_GE (e.progress, last);
        last = e.progress;
    }

    for (int p = 0; p < 128; ++p)
    {
        const auto stored = rig.remote.stored (p);
        // The current program is sent from the edit buffer, the others from the bank, just as in a
        // single-program send.
        EXPECT_EQ (stored.values, p == engine().getCurrentProgramIndex() ? editBufferValues (engine()) : slotValues (engine(), p)) << p;
        EXPECT_EQ (stored.name, engine().getProgramName (p).toStdString()) << p;
    }

    // An acknowledgement after completion changes nothing.
    const auto count = rig.remote.sentMessages().size();
    rig.remote.say (FakeRemote::inputId, RemoteProtocol::acknowledgement (0));
    rig.loop.settle();
    EXPECT_EQ (rig.remote.sentMessages().size(), count);
    EXPECT_EQ (log.doneCount, 1);
}

TEST_F (LinkFixture, RefusedOrUnansweredSendsEndWithAnErrorText)
{
    struct Case { const char* what; int refuseWith; int dropAcknowledgement; const char* text; };
    // Acknowledgements are counted from 1 in message order: 1 belongs to the name, 2 to parameter
    // 0 and therefore 12 to parameter 10. A value of -1 drops none, and a refuseWith of 0 refuses
    // nothing.
    const std::vector<Case> cases {
        { "refused name", 3, -1, ProgramSender::refusedText },
        { "no acknowledgement for parameter 10", 0, 12, ProgramSender::timedOutText },
        { "no acknowledgement for the name", 0, 1, ProgramSender::timedOutText },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RemoteRig r;
        ProgressLog l;
        ASSERT_TRUE (r.connect());
        r.remote.refuseWith = c.refuseWith;
        r.remote.dropAcknowledgement = c.dropAcknowledgement;
        r.remote.clearSent();

        // The send reaches the message whose acknowledgement never comes before the clock moves.
        r.link->sendPrograms (ProgramSender::currentProgramOnly, l.callback());
        if (c.dropAcknowledgement > 0)
        {
            ASSERT_TRUE (r.loop.pumpUntil ([&] { return (int) r.remote.sentMessages().size() >= c.dropAcknowledgement; }));
        }
        r.loop.settle (20);
        if (c.dropAcknowledgement > 0)
        {
            // Brackets the time-out between 2900 and 3100 ms after the last message. The refused
            // case skips this part, because it ends through the remote's answer and not through
            // the clock.
            r.loop.advance (2900);
            EXPECT_EQ (l.doneCount, 0) << "waits for the time-out";
        }
        r.loop.advance (200);
        ASSERT_TRUE (r.loop.pumpUntil ([&] { return l.doneCount > 0; }));

        EXPECT_EQ (l.entries.back().text, c.text);
        EXPECT_TRUE (l.entries.back().done);
        EXPECT_LT (l.entries.back().progress, 1.0);
        // A failed send stops before the store message, so the remote is not told to save a
        // program that arrived in part.
        EXPECT_TRUE (r.remote.sentWithCommand (RemoteSysExCommand::storeProgram).empty());

        r.loop.advance (10000);
        EXPECT_EQ (l.doneCount, 1);
        EXPECT_FALSE (r.link->isSending());
    }
}

TEST_F (LinkFixture, ACancelledSendSaysNothingMore)
{
    ASSERT_TRUE (rig.connect());
    // Withholding the 40th acknowledgement parks the sender in the middle of the program, so the
    // cancel meets a transfer that is still waiting.
    rig.remote.dropAcknowledgement = 40;
    rig.remote.clearSent();
    rig.link->sendPrograms (ProgramSender::currentProgramOnly, log.callback());
    ASSERT_TRUE (rig.loop.pumpUntil ([this] { return rig.remote.sentMessages().size() >= 40u; }));
    rig.loop.settle (20);
    const auto reported = log.entries.size();
    EXPECT_GT (reported, 0u);

    rig.link->cancelSend();
    // Checked without running the loop: the send is over when cancelSend() returns. The late
    // acknowledgement and the 10 seconds that follow must neither resume it nor produce a time-out
    // report, so a caller that cancels gets no done call.
    EXPECT_FALSE (rig.link->isSending());
    rig.remote.say (FakeRemote::inputId, RemoteProtocol::acknowledgement (0));
    rig.loop.settle();
    rig.loop.advance (10000);
    EXPECT_EQ (log.entries.size(), reported);
    EXPECT_EQ (log.doneCount, 0);
}

//==============================================================================
TEST_F (LinkFixture, ShortCorruptAndStraySysExChangeNothing)
{
    ASSERT_TRUE (rig.connect());
    const auto before = bankBytes (engine());
    const auto editBefore = editBufferValues (engine());

    const auto validMessage = RemoteProtocol::programDump ("SPONT", std::vector<int> (124, 1));
    const std::vector<uint8_t> valid (validMessage.getRawData(), validMessage.getRawData() + validMessage.getRawDataSize());
    std::vector<std::vector<uint8_t>> junk {
        { 0xF0 },
        { 0xF0, 0xF7 },
        { 0xF0, 0x05, 0x10, 0x01 },
        { 0xF0, 0x05, 0x10, 0x01, 0x0B, 0xF7 },
        { 0xF0, 0x05, 0x10, 0x01, 0x0B, 0x00, 0x05, 0xF7 },
        { 0xF0, 0x05, 0x10, 0x01, 0x0B, 0x7F, 0x7F, 0x41, 0xF7 },
        { 0xF0, 0x05, 0x10, 0x01, 0x0F, 0xF7 },
        { 0xF0, 0x05, 0x10, 0x01, 0x11 },
        { 0xF0, 0x05, 0x10, 0x01, 0x7E },
        { 0xF0, 0x06, 0x10, 0x01, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7 },
        { 0x90, 0x3C, 0x40 },
        { 0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7 },
    };
    // Cuts the valid dump down in steps of 9 bytes and closes it with 0xF7 again. The results have
    // a proper start and end and fail on their length alone. Starting at 2 matters: a cut of 1
    // would remove just the 0xF7 and restore the valid dump.
    for (size_t cut = 2; cut < valid.size(); cut += 9)
    {
        std::vector<uint8_t> shortened (valid.begin(), valid.end() - (long) cut);
        shortened.push_back (0xF7);
        junk.push_back (shortened);
    }
    std::vector<uint8_t> noEnd (valid.begin(), valid.end() - 1);
    noEnd.push_back (0x00);
    junk.push_back (noEnd);

    // One character more than the ten a name may have, with all 124 values present, so the name's
    // length is what makes this dump unacceptable.
    auto elevenCharacters = bytesOf (RemoteProtocol::programDump ("ELEVENCHARS", std::vector<int> (124, 1)));
    junk.push_back (std::vector<uint8_t> (elevenCharacters.begin(), elevenCharacters.end()));

    // The fixed seed gives the same messages on each run, so a failure can be repeated.
    juce::Random random (8810);
    for (int n = 0; n < 200; ++n)
    {
        std::vector<uint8_t> noise { 0xF0, 0x05, 0x10, 0x01, 0x0B };
        const int length = random.nextInt (40);
        // Values stay below 128, as SysEx data bytes must, so no stray 0xF7 can end the message
        // early.
        for (int k = 0; k < length; ++k)
            noise.push_back ((uint8_t) random.nextInt (128));
        noise.push_back (0xF7);
        // Noise can form a readable dump by chance, and that would rightly be stored. Such
        // messages are left out, with the parser itself as the judge and 10 as the longest name.
        if (RemoteProtocol::ProgramDump d; ! RemoteProtocol::parseProgramDump (noise.data(), (int) noise.size(), 10, d))
            junk.push_back (noise);
    }

    for (auto& bytes : junk)
        rig.remote.say (FakeRemote::inputId, juce::MidiMessage (bytes.data(), (int) bytes.size()));

    // A valid dump from any input but the remote's is not trusted.
    rig.remote.say ("keyboard-in", juce::MidiMessage (valid.data(), (int) valid.size()));
    rig.loop.settle (100);

    EXPECT_EQ (bankBytes (engine()), before);
    EXPECT_EQ (editBufferValues (engine()), editBefore);
    EXPECT_TRUE (rig.link->isConnected());
}

TEST_F (LinkFixture, ASpontaneousDumpFromTheRemoteIsStoredIntoTheCurrentProgram)
{
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine().getEditLock());
        engine().selectProgram (4);
    }
    ASSERT_TRUE (rig.connect());
    const auto before = slotValues (engine(), 4);
    listener.calls.clear();

    auto content = remoteProgram (engine(), 4, "SIXTY");
    content.values.resize (60);
    rig.remote.say (FakeRemote::inputId, RemoteProtocol::programDump (content.name, content.values));
    // No receive is running, so there is no progress log to wait on. The listener's programStored
    // call is the sign that the dump has been handled.
    ASSERT_TRUE (rig.loop.pumpUntil ([this] { return listener.count ("programStored") > 0; }));

    auto expected = before;
    // Overlays the 60 received values on the earlier contents. This works because values are
    // matched by position, the first one belonging to parameter 0.
    std::copy (content.values.begin(), content.values.end(), expected.begin());
    EXPECT_EQ (slotValues (engine(), 4), expected) << "parameters 0-59 change, the rest stay";
    EXPECT_EQ (engine().getRawProgramName (4), "SIXTY");
}

TEST_F (LinkFixture, AReceiveStartedFromTheLastOneFinishingRunsToItsEnd)
{
    rig.remote.currentProgram = 2;
    rig.remote.setProgram (2, remoteProgram (engine(), 2, "FIRST"));
    ASSERT_TRUE (rig.connect());

    // The release of the first receive is still on its way when the second starts.
    ProgressLog second;
    // The second receive is started from inside the first one's done callback, while the first is
    // still finishing. Reports are passed on to log as well, so that waitDone() still sees the
    // first one end.
    rig.link->receivePrograms (ProgramReceiver::currentProgramOnly, [&] (double p, bool done, const juce::String& text)
    {
        log.callback() (p, done, text);
        if (done)
        {
            {
                // The remote's mutex is held just for this assignment and is released before
                // receivePrograms is called again, so the new transfer does not start with the
                // lock taken.
                const std::lock_guard<std::mutex> g (rig.remote.m);
                rig.remote.answerRequestsBelow = -1000;   // the second one waits for its answer
            }
            rig.link->receivePrograms (ProgramReceiver::currentProgramOnly, second.callback());
        }
    });

    ASSERT_TRUE (waitDone());
    // Lets the pending release of the first receive run. It must clear that receive alone;
    // releasing whatever is current would drop the second without a final report.
    rig.loop.settle();
    EXPECT_TRUE (rig.link->isReceiving()) << "the second receive survives the first one's release";

    rig.loop.advance (3000);
    ASSERT_EQ (second.doneCount, 1) << "and still reports how it ended";
    EXPECT_EQ (second.entries.back().text, ProgramReceiver::timedOutText);
    rig.loop.settle();
    EXPECT_FALSE (rig.link->isReceiving());
}
