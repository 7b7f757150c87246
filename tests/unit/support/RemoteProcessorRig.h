#pragma once

#include "MessageLoop.h"
#include "TemporaryRoot.h"
#include "ORNAudioProcessor.h"
#include "remote/RemoteTestRig.h"

#include <vector>

/** A processor whose hardware remote is the simulated one: the processor's own link, timers
    and message thread, with MIDI ports that lead to the fake remote instead of the system's. */
struct RemoteProcessorRig
{
    using Bytes = std::vector<int>;

    RemoteProcessorRig()
    {
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
        linkPointer = &processor.getRemoteLink();
    }

    ~RemoteProcessorRig()
    {
        // The remote's thread calls into the link: it ends before the processor goes.
        remote.stop();
        linkPointer = nullptr;
    }

    /** Chooses the fake remote as the device and waits for its handshake to connect. */
    bool connect()
    {
        processor.setRemoteDevice (FakeRemote::outputId);
        return messageloop::runUntil ([this] { return processor.isRemoteConnected(); }, 5000);
    }

    /** The bytes of every message the remote was sent since the last call. */
    std::vector<Bytes> takeSent()
    {
        std::vector<Bytes> out;
        for (const auto& m : remote.sentMessages())
            out.push_back (Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize()));
        remote.clearSent();
        return out;
    }

    /** The bytes of every message queued for the audio thread since the last call. */
    std::vector<Bytes> takeQueued()
    {
        std::vector<Bytes> out;
        for (const auto m : processor.takeQueuedMidi())
            out.push_back (Bytes (m.data, m.data + m.numBytes));
        return out;
    }

    TemporaryRoot root;
    RemoteDeviceLink* linkPointer = nullptr;
    FakeRemote remote { linkPointer };
    FakePorts* ports = nullptr;
    ORNAudioProcessor processor { [this] (RemoteMidiPorts::Handler)
                                  {
                                      auto made = std::make_unique<FakePorts> (remote);
                                      ports = made.get();
                                      return made;
                                  } };
};
