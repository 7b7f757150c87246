#pragma once

#include "OrnEngine.h"
#include "RemoteDeviceLink.h"
#include "RemoteProtocol.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

/** Stands in for the message thread's queue, on a clock of its own: posted work runs only
    inside pumpUntil() and advance(), on the test's thread, and delayed work only once advance()
    has moved the clock past its time. So a 3-second time-out costs no waiting. */
struct ManualMessageLoop
{
    void post (std::function<void()> work) { postAfter (0, std::move (work)); }

    void postAfter (int ms, std::function<void()> work)
    {
        const std::lock_guard<std::mutex> g (m);
        items.push_back ({ now.load() + (uint32_t) juce::jmax (0, ms), serial++, std::move (work) });
    }

    uint32_t clock() const { return now.load(); }

    /** Runs due work, waiting for other threads (the remote's) to post more, until the condition
        holds; false when it still fails after maxRealMs of real time. */
    bool pumpUntil (const std::function<bool()>& condition, int maxRealMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (uint32_t) maxRealMs;
        while (! condition())
        {
            if (! runOneDue (now.load()))
            {
                if (juce::Time::getMillisecondCounter() > end)
                    return false;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        }
        return true;
    }

    /** Lets the other threads settle, then runs everything that is due now. */
    void settle (int realMs = 30)
    {
        const auto end = juce::Time::getMillisecondCounter() + (uint32_t) realMs;
        while (juce::Time::getMillisecondCounter() < end)
            if (! runOneDue (now.load()))
                std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    /** Moves the clock forward, running delayed work in the order of its time. */
    void advance (int ms)
    {
        const auto target = now.load() + (uint32_t) ms;
        for (;;)
        {
            uint32_t next = target;
            {
                const std::lock_guard<std::mutex> g (m);
                for (auto& item : items)
                    next = std::min (next, item.due);
            }
            now.store (std::max (now.load(), next));
            if (! runOneDue (now.load()))
            {
                if (next >= target)
                    break;
            }
        }
        now.store (target);
    }

    bool runOneDue (uint32_t time)
    {
        std::function<void()> work;
        {
            const std::lock_guard<std::mutex> g (m);
            auto best = items.end();
            for (auto it = items.begin(); it != items.end(); ++it)
                if (it->due <= time && (best == items.end() || it->due < best->due
                                        || (it->due == best->due && it->serial < best->serial)))
                    best = it;
            if (best == items.end())
                return false;
            work = std::move (best->work);
            items.erase (best);
        }
        work();
        return true;
    }

    struct Item { uint32_t due; uint64_t serial; std::function<void()> work; };

    std::mutex m;
    std::deque<Item> items;
    std::atomic<uint32_t> now { 1000 };
    uint64_t serial = 0;
};

/** The hardware remote as the instrument sees it over MIDI: it answers the identity request,
    acknowledges program names and parameters, stores what it is sent and dumps what it is asked
    for. It answers from a thread of its own, as a MIDI input thread would. */
struct FakeRemote
{
    static constexpr const char* outputId = "remote-out";
    static constexpr const char* inputId = "remote-in";

    struct StoredProgram { std::string name; std::vector<int> values; };

    explicit FakeRemote (RemoteDeviceLink*& linkRef) : link (linkRef)
    {
        worker = std::thread ([this] { run(); });
    }

    ~FakeRemote() { stop(); }

    /** Ends the remote's thread; nothing reaches the instrument afterwards. */
    void stop()
    {
        { const std::lock_guard<std::mutex> g (m); quit = true; }
        cv.notify_all();
        if (worker.joinable())
            worker.join();
    }

    /** What the instrument sends to the remote. */
    void receive (const juce::MidiMessage& message)
    {
        { const std::lock_guard<std::mutex> g (m); inbox.push_back (message); sent.push_back (message); }
        cv.notify_all();
    }

    /** Something the remote (or another device) says, delivered from the remote's thread. */
    void say (const juce::String& source, const juce::MidiMessage& message)
    {
        { const std::lock_guard<std::mutex> g (m); outbox.push_back ({ source, message }); }
        cv.notify_all();
    }

    void setProgram (int program, StoredProgram content)
    {
        const std::lock_guard<std::mutex> g (m);
        programs[program] = std::move (content);
    }

    /** Programs that the instrument has stored into the remote so far. */
    int storedCount()
    {
        const std::lock_guard<std::mutex> g (m);
        return (int) programs.size();
    }

    StoredProgram stored (int program)
    {
        const std::lock_guard<std::mutex> g (m);
        auto it = programs.find (program);
        return it == programs.end() ? StoredProgram {} : it->second;
    }

    /** Messages the instrument sent whose command byte is the given one. */
    std::vector<juce::MidiMessage> sentWithCommand (RemoteSysExCommand command)
    {
        std::vector<juce::MidiMessage> result;
        for (auto& message : sentMessages())
            if (RemoteProtocol::getCommand (message.getRawData(), message.getRawDataSize()) == (int) command)
                result.push_back (message);
        return result;
    }

    void clearSent()
    {
        const std::lock_guard<std::mutex> g (m);
        sent.clear();
    }

    std::vector<juce::MidiMessage> sentMessages()
    {
        const std::lock_guard<std::mutex> g (m);
        return sent;
    }

    void run()
    {
        std::unique_lock<std::mutex> lk (m);
        for (;;)
        {
            cv.wait (lk, [this] { return quit || ! inbox.empty() || ! outbox.empty(); });
            if (quit)
                return;

            while (! outbox.empty())
            {
                auto item = outbox.front();
                outbox.pop_front();
                lk.unlock();
                if (link != nullptr)
                    link->handleIncomingMessage (item.first, item.second);
                lk.lock();
            }

            if (! inbox.empty())
            {
                auto message = inbox.front();
                inbox.pop_front();
                react (message);
            }
        }
    }

    // Called with the lock held; answers go to the outbox.
    void react (const juce::MidiMessage& message)
    {
        const auto* d = message.getRawData();
        const int command = RemoteProtocol::getCommand (d, message.getRawDataSize());

        auto acknowledge = [this]
        {
            ++acknowledgementsDue;
            if (acknowledgementsDue == dropAcknowledgement)
                return;
            outbox.push_back ({ inputId, RemoteProtocol::acknowledgement (refuseWith) });
        };

        switch (command)
        {
            case (int) RemoteSysExCommand::identityRequest:
                if (answersIdentity)
                    outbox.push_back ({ inputId, RemoteProtocol::identityReply (d[5], 42) });
                break;

            case (int) RemoteSysExCommand::sendProgramName:
                incoming = {};
                incoming.name.assign (reinterpret_cast<const char*> (d + 7), (size_t) (d[5] + 128 * d[6]));
                incoming.values.assign (124, 0);
                acknowledge();
                break;

            case (int) RemoteSysExCommand::sendParameter:
                incoming.values[(size_t) (d[5] + 128 * d[6])] = d[7] + 128 * d[8] - 8192;
                acknowledge();
                break;

            case (int) RemoteSysExCommand::storeProgram:
                programs[d[5] + 128 * d[6] - 8192] = incoming;
                break;

            case (int) RemoteSysExCommand::requestProgram:
            {
                const int program = d[5] * 128 + d[6] - 8192;
                if (program >= answerRequestsBelow)
                    break;
                const auto& p = programs[program < 0 ? currentProgram : program];
                outbox.push_back ({ inputId, RemoteProtocol::programDump (p.name, p.values) });
                break;
            }

            default:
                break;
        }
    }

    RemoteDeviceLink*& link;
    std::map<int, StoredProgram> programs;
    StoredProgram incoming;
    int currentProgram = 0;
    bool answersIdentity = true;
    int answerRequestsBelow = 1000;
    int refuseWith = 0;
    int acknowledgementsDue = 0;
    int dropAcknowledgement = -1;

    std::mutex m;
    std::condition_variable cv;
    std::deque<juce::MidiMessage> inbox;
    std::deque<std::pair<juce::String, juce::MidiMessage>> outbox;
    std::vector<juce::MidiMessage> sent;
    bool quit = false;
    std::thread worker;
};

/** MIDI ports that lead to the fake remote: one output and two inputs, the remote's and a
    keyboard's. */
struct FakePorts : RemoteMidiPorts
{
    explicit FakePorts (FakeRemote& r) : remote (r) {}

    juce::StringArray getInputIdentifiers() override { return inputs; }
    bool openOutput (const juce::String& id) override { outputOpen = id == FakeRemote::outputId; return outputOpen; }
    void closeOutput() override { outputOpen = false; }
    void sendNow (const juce::MidiMessage& message) override { if (outputOpen) remote.receive (message); }
    void openListeningInputs() override { listening = true; }
    void closeListeningInputs() override { listening = false; }
    bool openRemoteInput (const juce::String& id) override { remoteInput = inputs.contains (id) ? id : juce::String(); return remoteInput.isNotEmpty(); }
    void closeRemoteInput() override { remoteInput = {}; }

    FakeRemote& remote;
    juce::StringArray inputs { FakeRemote::inputId, "keyboard-in" };
    bool outputOpen = false;
    bool listening = false;
    juce::String remoteInput;
};

/** An engine, its link to the fake remote and the message loop that drives them. */
struct RemoteRig
{
    RemoteRig()
    {
        RemoteDeviceLink::Services services;
        services.queueShortMessage = [this] (int s, int a, int b) { queued.push_back ({ s, a, b }); };
        services.post = [this] (std::function<void()> w) { loop.post (std::move (w)); };
        services.callAfterDelay = [this] (int ms, std::function<void()> w) { loop.postAfter (ms, std::move (w)); };
        services.clock = [this] { return loop.clock(); };

        // The instrument's own timing; the loop's clock makes it cost nothing.
        RemoteDeviceLink::Timing timing;

        link = std::make_unique<RemoteDeviceLink> (*engine, ports, services, timing);
        linkPointer = link.get();
    }

    ~RemoteRig()
    {
        remote.stop();
        linkPointer = nullptr;
    }

    bool connect()
    {
        link->setRemoteDevice (FakeRemote::outputId);
        waitForIdentityReply();
        loop.advance (500);
        return link->isConnected();
    }

    /** The remote answers from its own thread; the handshake's wait must not end before. */
    bool waitForIdentityReply()
    {
        return loop.pumpUntil ([this] { return link->getRemoteInputIdentifier() != RemoteDeviceLink::noDevice; });
    }

    std::unique_ptr<OrnEngine> engine = std::make_unique<OrnEngine>();
    RemoteDeviceLink* linkPointer = nullptr;
    FakeRemote remote { linkPointer };
    FakePorts ports { remote };
    ManualMessageLoop loop;
    std::vector<std::array<int, 3>> queued;
    std::unique_ptr<RemoteDeviceLink> link;
};

/** Records what a transfer reports. */
struct ProgressLog
{
    TransferProgressCallback callback()
    {
        return [this] (double p, bool done, const juce::String& text)
        {
            entries.push_back ({ p, done, text });
            if (done) ++doneCount;
        };
    }

    struct Entry { double progress; bool done; juce::String text; };
    std::vector<Entry> entries;
    int doneCount = 0;
};
