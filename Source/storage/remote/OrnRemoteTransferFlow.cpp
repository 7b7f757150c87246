/*
 * Runs a transfer through the calls of a Remote and turns its reports into progress or finish
 * handler calls. A report goes from the remote's callback through the poster into report(), which
 * compares the number it carries with the newest one. start() and cancel() both raise that number,
 * so reports still queued for an older transfer are dropped.
 */
#include "OrnRemoteTransferFlow.h"

#include "RemoteDeviceLink.h"

#include <juce_events/juce_events.h>

OrnRemoteTransferFlow::Result OrnRemoteTransferFlow::Result::fromClosingText (const juce::String& text)
{
    // "Error: The device refused the program." gives false and "Completed." gives true; an empty
    // text counts as success.
    return { ! text.startsWithIgnoreCase ("Error"), text };
}

OrnRemoteTransferFlow::Remote OrnRemoteTransferFlow::Remote::of (RemoteDeviceLink& link)
{
    // post stays empty here and the flow's constructor fills it in. The lambdas hold the link by
    // reference, so it must outlive this Remote.
    Remote remote;
    remote.start = [&link] (Direction d, int mode, TransferProgressCallback callback)
    {
        if (d == Direction::send)
            link.sendPrograms (mode, std::move (callback));
        else
            link.receivePrograms (mode, std::move (callback));
    };
    remote.cancel = [&link] (Direction d)
    {
        if (d == Direction::send)
            link.cancelSend();
        else
            link.cancelReceive();
    };
    return remote;
}

OrnRemoteTransferFlow::OrnRemoteTransferFlow (Remote r) : remote (std::move (r))
{
    if (! remote.post)
        remote.post = [] (std::function<void()> work) { juce::MessageManager::callAsync (std::move (work)); };
}

void OrnRemoteTransferFlow::start (Direction d, int mode, ProgressHandler onProgress, FinishHandler onFinished)
{
    direction = d;
    progressHandler = std::move (onProgress);
    finishHandler = std::move (onFinished);
    running = true;

    // Counted up before the remote is called, so a report made inside that call already carries
    // the current number.
    const int transfer = ++transferNumber;

    // The remote may report from inside its own call; every report is handled later, so that the
    // presenter never removes itself from under the remote's call.
    auto callback = [post = remote.post, transfer, self = lifetime.wrap ([this] (int t, double p, bool done, const juce::String& text)
                                                                      { report (t, p, done, text); })]
                    (double progress, bool done, const juce::String& text)
    {
        post ([self, transfer, progress, done, text] { self (transfer, progress, done, text); });
    };

    if (remote.start)
        remote.start (direction, mode, std::move (callback));
}

void OrnRemoteTransferFlow::cancel()
{
    if (! running)
        return;

    // Both change before the remote is told, so a report it makes while cancelling is already
    // stale.
    running = false;
    ++transferNumber;

    if (remote.cancel)
        remote.cancel (direction);
}

void OrnRemoteTransferFlow::report (int transfer, double progress, bool done, const juce::String& text)
{
    if (transfer != transferNumber || ! running)
        return;

    if (! done)
    {
        if (progressHandler)
            progressHandler (progress, text);
        return;
    }

    // Cleared before the handler runs, so a handler that starts another transfer does not have its
    // running flag overwritten.
    running = false;

    // The handler may end this flow; it is called last, from a copy.
    if (auto finished = finishHandler)
        finished (Result::fromClosingText (text));
}
