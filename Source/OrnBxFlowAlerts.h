#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "OrnFlowAlerts.h"

/** The flows' alerts as the widget library's overlays: questions and progress over the program
    list that started the flow, failures over the outermost component that contains it. */
class OrnBxFlowAlerts : public OrnFlowAlerts
{
public:
    explicit OrnBxFlowAlerts (juce::Component& list);

    void showError (const juce::String& title, const juce::String& message) override;
    void ask (const juce::String& title, const juce::String& message,
              const juce::StringArray& buttons, std::function<void (int)> onResult) override;
    void confirm (const juce::String& title, const juce::String& message, std::function<void (int)> onResult) override;
    std::shared_ptr<Progress> showProgress (const juce::String& title, const juce::String& message,
                                            std::function<void()> onCancel) override;

private:
    juce::Component* getOutermost() const;

    juce::Component::SafePointer<juce::Component> list;
};
