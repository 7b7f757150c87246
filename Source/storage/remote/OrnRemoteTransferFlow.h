#pragma once

#include "OrnLifetimeGuard.h"
#include "RemoteProtocol.h"

#include <functional>

class RemoteDeviceLink;

/** One program transfer with the hardware remote, as the screens run it: starts the send or the
    receive, hands its progress to the presenter on the message thread, and ends with a result
    that says whether the transfer succeeded. A newer transfer, a cancel or the flow's end silence
    the reports of the one before. Message thread only. */
class OrnRemoteTransferFlow
{
public:
    enum class Direction { send, receive };

    /** How a transfer ended: the remote's closing text, and whether the programs arrived. */
    struct Result
    {
        bool succeeded = false;
        juce::String text;

        /** The transfers close a failure with a text that starts with "Error"; nothing else
            reads that text for its meaning. */
        static Result fromClosingText (const juce::String& text);

        bool operator== (const Result& other) const { return succeeded == other.succeeded && text == other.text; }
    };

    /** The remote's side (the processor's transfer calls). */
    struct Remote
    {
        /** Starts a transfer of one program (mode 0) or all (mode 1), reporting through the callback. */
        std::function<void (Direction, int mode, TransferProgressCallback)> start;

        /** Stops a running transfer; its callback is not called again. */
        std::function<void (Direction)> cancel;

        /** Runs work on the message thread later; the framework's asynchronous call when empty. */
        MessageThreadPoster post;

        /** The link's transfers, reported through the framework's asynchronous call. */
        static Remote of (RemoteDeviceLink& link);
    };

    using ProgressHandler = std::function<void (double progress, const juce::String& text)>;
    using FinishHandler = std::function<void (const Result&)>;

    explicit OrnRemoteTransferFlow (Remote remote);

    /** Starts a transfer; the handlers are called on the message thread, later. */
    void start (Direction direction, int mode, ProgressHandler onProgress, FinishHandler onFinished);

    /** Stops the running transfer; neither handler is called for it again. */
    void cancel();

    bool isRunning() const noexcept { return running; }

private:
    void report (int transfer, double progress, bool done, const juce::String& text);

    Remote remote;
    Direction direction = Direction::send;
    ProgressHandler progressHandler;
    FinishHandler finishHandler;
    bool running = false;
    int transferNumber = 0;
    OrnLifetimeGuard lifetime;
};
