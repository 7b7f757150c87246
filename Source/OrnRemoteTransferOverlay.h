#pragma once

#include "OrnProgramSendReceiveProgressComponent.h"
#include "OrnRemoteTransferFlow.h"

#include <memory>

/** Presents a program transfer with the hardware remote: the progress veil over a screen while
    it runs, Cancel to stop it, and an alert with the remote's text when it fails, which stays
    until the player dismisses it (the veil going away alone would look like success). */
class OrnRemoteTransferOverlay
{
public:
    explicit OrnRemoteTransferOverlay (OrnRemoteTransferFlow::Remote remote);
    ~OrnRemoteTransferOverlay();

    /** Veils the parent and starts the transfer; a failure is told over alertParent. A transfer
        that still runs is left to the remote and its veil replaced. */
    void start (juce::Component& parent, juce::Component& alertParent,
                OrnRemoteTransferFlow::Direction direction, int mode);

    /** The veil while a transfer shows, else null. */
    OrnProgramSendReceiveProgressComponent* getVeil() const noexcept { return veil.get(); }

private:
    void finish (const OrnRemoteTransferFlow::Result& result);
    void closeVeil();

    OrnRemoteTransferFlow flow;
    std::unique_ptr<OrnProgramSendReceiveProgressComponent> veil;
    juce::Component::SafePointer<juce::Component> alertHost;
    OrnLifetimeGuard lifetime;

    JUCE_DECLARE_NON_COPYABLE (OrnRemoteTransferOverlay)
};
