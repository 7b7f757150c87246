#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bxjuce
{

/** A modal alert drawn as an overlay over its parent: a title, a message, one to three buttons
    and, on request, a progress bar.

    The alert owns itself: create it with new and let go of it. It removes and deletes itself
    when a button is pressed, when closeAsync is called, or when its parent goes away. Code that
    wants to talk to it later (setProgress, closeAsync) keeps a Component::SafePointer, which
    turns null once the alert is gone. */
class BxAlertComponent : public juce::Component,
                         private juce::ComponentListener
{
public:
    enum Options
    {
        noProgress = 0,
        withProgress = 1
    };

    /** Shows the alert over parent (on the desktop when parent is null). Pressing the k-th
        button (k counted from 1) closes the alert and then calls onResult with k. */
    BxAlertComponent (juce::Component* parent,
                      const juce::String& title,
                      const juce::String& message,
                      const juce::StringArray& buttonTexts,
                      int option,
                      std::function<void (int)> onResult);

    ~BxAlertComponent() override;

    /** Stores the value (0 to 1) that the progress bar shows; ignored without a progress bar. */
    void setProgress (double value);
    double getProgress() const noexcept { return progress; }
    bool hasProgress() const noexcept { return progressBar != nullptr; }

    /** Closes the alert on the message loop without calling its callback. Only the first call
        (or a button press, whichever comes first) has an effect. */
    void closeAsync();

    bool isClosing() const noexcept { return closing; }

    juce::String getTitle() const { return titleText; }
    juce::String getMessage() const { return messageText; }
    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton* getButton (int index) const noexcept { return buttons[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonPressed (int number);
    void close();
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void componentBeingDeleted (juce::Component&) override;
    juce::Rectangle<int> getBoxBounds() const;

    juce::Component::SafePointer<juce::Component> parentComponent;
    juce::String titleText, messageText;
    std::function<void (int)> callback;
    juce::OwnedArray<juce::TextButton> buttons;
    double progress = 0.0;
    std::unique_ptr<juce::ProgressBar> progressBar;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxAlertComponent)
};

/** An alert with the single button "OK" (localised); onResult, when given, receives 1. */
BxAlertComponent* showMessageAlert (juce::Component* parent,
                                    const juce::String& title,
                                    const juce::String& message,
                                    std::function<void (int)> onResult = {});

/** An alert with a progress bar starting at initialProgress and the single button "Cancel"
    (localised); pressing it closes the alert and calls onCancel with 1. The caller may keep the
    returned alert in a SafePointer to update its progress and to close it when the work ends. */
BxAlertComponent* showCancelAlert (juce::Component* parent,
                                   const juce::String& title,
                                   const juce::String& message,
                                   std::function<void (int)> onCancel,
                                   double initialProgress);

} // namespace bxjuce
