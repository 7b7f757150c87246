/*
 * Runs a program transfer behind a veil that covers the parent component. start() puts up the veil
 * and then starts the flow, whose reports feed the veil until finish() or Cancel takes it down. A
 * failed transfer ends with an error alert over a separate host component, while Cancel closes the
 * veil without one.
 */
#include "OrnRemoteTransferOverlay.h"

#include "bxjuce/widgets/BxAlertComponent.h"

OrnRemoteTransferOverlay::OrnRemoteTransferOverlay (OrnRemoteTransferFlow::Remote remote)
    : flow (std::move (remote))
{
}

OrnRemoteTransferOverlay::~OrnRemoteTransferOverlay()
{
    closeVeil();
}

void OrnRemoteTransferOverlay::start (juce::Component& parent, juce::Component& alertParent,
                                      OrnRemoteTransferFlow::Direction direction, int mode)
{
    // A veil left from an earlier start is removed first, so there is at most one.
    closeVeil();

    veil = std::make_unique<OrnProgramSendReceiveProgressComponent>();
    veil->setBounds (parent.getLocalBounds());
    alertHost = &alertParent;

    // Cancel is handled after the click: closing the veil deletes the button that was pressed.
    veil->setOnCancel ([this]
    {
        juce::MessageManager::callAsync (lifetime.wrap ([this]
        {
            flow.cancel();
            closeVeil();
        }));
    });

    parent.addAndMakeVisible (*veil);
    // The false argument raises the veil without taking the keyboard focus.
    veil->toFront (false);

    flow.start (direction, mode,
                [this] (double progress, const juce::String& text)
                {
                    // A report that comes after the veil has closed is dropped.
                    if (veil != nullptr)
                        veil->setProgress (progress, text);
                },
                [this] (const OrnRemoteTransferFlow::Result& result) { finish (result); });
}

void OrnRemoteTransferOverlay::finish (const OrnRemoteTransferFlow::Result& result)
{
    // The veil goes before the alert is shown, so it cannot cover the message.
    closeVeil();

    if (! result.succeeded && alertHost != nullptr)
        bxjuce::showMessageAlert (alertHost.getComponent(), juce::translate ("Error"), result.text);
}

void OrnRemoteTransferOverlay::closeVeil()
{
    if (veil == nullptr)
        return;

    if (auto* parent = veil->getParentComponent())
        parent->removeChildComponent (veil.get());

    veil.reset();
}
