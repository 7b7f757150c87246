#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Holds the VST3 host's run loop for one instance, and past it.

    Hosts built on the framework share one run-loop object among all their plug-in contexts and
    free it with the last of them. Its dispatch gathers the ready descriptors' handlers first
    and calls them in turn; when one of those calls deletes the last instance, a handler of ours
    gathered in the same turn would run on the freed run loop. So the run loop an instance used
    stays referenced after the instance has gone, until a newer instance takes one of its own
    (then the host has another holder), and at the latest until the process ends. At most one
    stays referenced that way.

    The bundle is linked so that it stays loaded after the host closes it, which keeps that one
    reference, and the code that gives it up, where the next instance finds it.

    Message thread only. */
class OrnHostRunLoopKeeper final : public juce::VST3ClientExtensions
{
public:
    OrnHostRunLoopKeeper() = default;

    /** Leaves this instance's run loop referenced, in place of the one left before. */
    ~OrnHostRunLoopKeeper() override;

    /** Takes a reference to the run loop behind the host's context, if it has one, and gives
        up the one an earlier instance left. */
    void setIHostApplication (Steinberg::FUnknown* host) override;

private:
    Steinberg::FUnknown* runLoop = nullptr;   // one reference of ours

    JUCE_DECLARE_NON_COPYABLE (OrnHostRunLoopKeeper)
};
