/*
 * Shows a flow's errors, questions, confirmations and progress as widget-library overlays,
 * translating titles, button texts and messages, except the message of a confirmation. The list
 * component is held weakly and looked up again at every call, so a list that has been deleted
 * becomes a null parent rather than a dangling one. Answers come back through the caller's
 * callbacks, and a progress alert is steered afterwards through the handle that showProgress()
 * returns.
 */
#include "OrnBxFlowAlerts.h"

#include "bxjuce/widgets/BxAlertComponent.h"

namespace
{
    // Refers to the alert weakly, because the flow can keep this handle after the alert has gone;
    // both calls then do nothing.
    class AlertProgress : public OrnFlowAlerts::Progress
    {
    public:
        explicit AlertProgress (bxjuce::BxAlertComponent* a) : alert (a) {}

        void setProgress (double value) override
        {
            if (auto* a = alert.getComponent())
                a->setProgress (value);
        }

        void close() override
        {
            if (auto* a = alert.getComponent())
                a->closeAsync();
        }

    private:
        juce::Component::SafePointer<bxjuce::BxAlertComponent> alert;
    };
}

OrnBxFlowAlerts::OrnBxFlowAlerts (juce::Component& l)
    : list (&l)
{
}

juce::Component* OrnBxFlowAlerts::getOutermost() const
{
    // A list without a parent is its own outermost component; a deleted list gives null.
    auto* c = list.getComponent();
    while (c != nullptr && c->getParentComponent() != nullptr)
        c = c->getParentComponent();
    return c;
}

void OrnBxFlowAlerts::showError (const juce::String& title, const juce::String& message)
{
    bxjuce::showMessageAlert (getOutermost(), TRANS (title), TRANS (message));
}

void OrnBxFlowAlerts::ask (const juce::String& title, const juce::String& message,
                           const juce::StringArray& buttons, std::function<void (int)> onResult)
{
    juce::StringArray texts;
    for (auto& b : buttons)
        texts.add (TRANS (b));

    new bxjuce::BxAlertComponent (list.getComponent(), TRANS (title), TRANS (message), texts,
                                  false, std::move (onResult));
}

void OrnBxFlowAlerts::confirm (const juce::String& title, const juce::String& message, std::function<void (int)> onResult)
{
    // The message is put together by the caller from names; only the title is a fixed text.
    bxjuce::showConfirmAlert (list.getComponent(), TRANS (title), message, std::move (onResult));
}

std::shared_ptr<OrnFlowAlerts::Progress> OrnBxFlowAlerts::showProgress (const juce::String& title, const juce::String& message,
                                                                        std::function<void()> onCancel)
{
    // The alert's result number is ignored: whatever result it reports runs onCancel, provided one
    // was given.
    auto* alert = bxjuce::showCancelAlert (list.getComponent(), TRANS (title), TRANS (message),
                                           [onCancel = std::move (onCancel)] (int) { if (onCancel) onCancel(); }, 0.0);
    return std::make_shared<AlertProgress> (alert);
}
