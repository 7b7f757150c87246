#include "OrnHostRunLoopKeeper.h"

#if JUCE_LINUX || JUCE_BSD
// The SDK's headers are not written to this project's warnings.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/gui/iplugview.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
// The run loop of the last instance that went; the bundle stays loaded, so this outlives the
// framework's shut-down between instances. Never given up at exit: the host tears its run loop
// down itself, possibly before this library's static objects go.
Steinberg::FUnknown* leftBehind = nullptr;

void giveUp (Steinberg::FUnknown*& reference)
{
    if (auto* r = std::exchange (reference, nullptr))
        r->release();
}
} // namespace

void OrnHostRunLoopKeeper::setIHostApplication (Steinberg::FUnknown* host)
{
    Steinberg::Linux::IRunLoop* loop = nullptr;

    if (host != nullptr
        && host->queryInterface (Steinberg::Linux::IRunLoop_iid, reinterpret_cast<void**> (&loop)) != Steinberg::kResultOk)
        loop = nullptr;

    // Taken before any is given up, so that the host's shared run loop keeps a holder.
    auto* previous = std::exchange (runLoop, loop);
    giveUp (previous);

    if (runLoop != nullptr)
        giveUp (leftBehind);
}

OrnHostRunLoopKeeper::~OrnHostRunLoopKeeper()
{
    if (runLoop == nullptr)
        return;

    giveUp (leftBehind);
    leftBehind = std::exchange (runLoop, nullptr);
}

#else

void OrnHostRunLoopKeeper::setIHostApplication (Steinberg::FUnknown*) {}

OrnHostRunLoopKeeper::~OrnHostRunLoopKeeper() = default;

#endif
