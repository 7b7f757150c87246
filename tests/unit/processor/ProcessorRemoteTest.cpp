/*
 * Checks the processor's remote control side without a connected device: a refused output,
 * transfers that must not start, and renaming. It also follows a parameter echo, which is queued
 * by the sending call and applied to the edit buffer by the next processBlock().
 */
#include <gtest/gtest.h>

#include "ORNAudioProcessor.h"
#include "OrnFX.h"
#include "engine/RecordingListener.h"
#include "processor/ProcessorTestRig.h"

TEST (ProcessorRemote, ADeviceThatCannotBeOpenedIsRejectedAndTransfersDoNotStart)
{
    ProcessorTestRig rig;
    auto& processor = rig.processor;
    RecordingListener listener;
    ScopedRegistration registration (processor.getEngine(), listener);

    EXPECT_EQ (processor.getRemoteDevice(), RemoteDeviceLink::noDevice);
    processor.setRemoteDevice (RemoteDeviceLink::noDevice);
    EXPECT_TRUE (listener.calls.empty()) << "choosing the device already chosen does nothing";

    processor.setRemoteDevice ("ork-test-no-such-midi-output");
    // Comparing the whole list fixes the order, disconnection before rejection, and rules out
    // further calls.
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "remoteDisconnected", "remoteDeviceRejected" }));
    EXPECT_FALSE (processor.isRemoteConnected());

    // Both callbacks share this counter, so zero means that neither transfer reported anything,
    // not even a failure.
    int reports = 0;
    processor.receivePrograms (1, [&] (double, bool, const juce::String&) { ++reports; });
    processor.sendPrograms (1, [&] (double, bool, const juce::String&) { ++reports; });
    processor.cancelSend();
    EXPECT_EQ (reports, 0);
    EXPECT_FALSE (processor.getRemoteLink().isReceiving());
    EXPECT_FALSE (processor.getRemoteLink().isSending());
}

TEST (ProcessorRemote, AnEchoedParameterReachesTheAudioThreadAsNrpn)
{
    ProcessorTestRig rig;
    auto& processor = rig.processor;
    auto& engine = processor.getEngine();

    int parameter = -1;
    // Takes the first parameter with at least three values, so that there is room to move it by
    // one step.
    for (int i = 0; i < OrnEngine::numParameters && parameter < 0; ++i)
        if (engine.getParameterMax (i) - engine.getParameterMin (i) >= 2)
            parameter = i;
    ASSERT_GE (parameter, 0);

    // The module moves while the edit buffer keeps its byte; only the queued echo brings the
    // edit buffer along, on the audio thread.
    const auto entry = engine.getParameterMapEntry (parameter);
    const int stored = engine.getEditBuffer().getValue (parameter);
    // Steps down by one, or up when already at the minimum, so the new value differs from the
    // stored one and stays in range: with a minimum of 0, a stored 0 becomes 1 and a stored 5
    // becomes 4.
    const int moved = stored == engine.getParameterMin (parameter) ? stored + 1 : stored - 1;
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.getModule (entry.module)->setParameter (entry.local, moved);
    }
    ASSERT_EQ (engine.getEditBuffer().getValue (parameter), stored);

    processor.sendProgramParameter (parameter);
    // The indices just outside either end follow the valid one and must not disturb its queued
    // echo.
    processor.sendProgramParameter (-1);
    processor.sendProgramParameter (OrnEngine::numParameters);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (engine.getEditBuffer().getValue (parameter), moved);
}

TEST (ProcessorRemote, RenamingWithoutARemoteOnlyRenames)
{
    ProcessorTestRig rig;
    auto& processor = rig.processor;
    processor.changeProgramName (processor.getCurrentProgram(), "REED");
    processor.sendCurrentProgramName();
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "REED");
}
