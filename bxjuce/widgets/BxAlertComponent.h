#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bxjuce
{

/** The in-window alert: it covers its parent, darkens it and shows a panel with a title, a
    message, up to three buttons and, for long jobs, a progress bar. While shown it holds the
    keyboard focus and swallows every key, so nothing behind it can be used.

    The alert owns itself: create it with new and let go of it. Its callback receives the
    1-based number of the chosen button, at most once; the alert then removes and deletes itself
    on the message loop. Code that wants to talk to it later (setProgress, closeAsync) keeps a
    Component::SafePointer. When the parent is deleted first, the alert goes with it and the
    callback never runs. */
class BxAlertComponent : public juce::Component,
                         private juce::ComponentListener,
                         private juce::Button::Listener
{
public:
    BxAlertComponent (juce::Component* parent,
                      const juce::String& title,
                      const juce::String& message,
                      const juce::StringArray& buttonTexts,
                      bool showProgress,
                      std::function<void (int)> callback);

    ~BxAlertComponent() override;

    /** Hands the result to the callback (once), then closes. */
    void dismiss (int result);

    /** Closes the alert on the message loop without calling its callback. Only the first call
        (or the first answer, whichever comes first) has an effect. */
    void closeAsync();

    /** Stores the value (0 to 1) that the progress bar shows; ignored without a progress bar. */
    void setProgress (double value);
    double getProgress() const noexcept { return progress; }
    bool hasProgress() const noexcept { return showProgress; }

    bool isClosing() const noexcept { return closing; }
    int getSelectedButton() const noexcept { return selected; }

    juce::String getTitle() const { return titleLabel.getText(); }
    juce::String getMessage() const { return messageLabel.getText(); }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getMessageLabel() const noexcept { return messageLabel; }

    /** The number of button texts given; only the first three get a button. */
    int getNumButtons() const noexcept { return numButtons; }
    /** Button index (0-based) or null when the alert shows no such button. */
    juce::TextButton* getButton (int index) noexcept;
    juce::ProgressBar& getProgressBar() noexcept { return progressBar; }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

    static constexpr juce::uint32 selectedButtonColour = 0xff3c69aa;
    static constexpr juce::uint32 otherButtonColour = 0xff808080;
    static constexpr juce::uint32 panelColour = 0xff323e44;
    static constexpr juce::uint32 veilColour = 0xc0000000;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void buttonClicked (juce::Button*) override;
    void updateButtonColours();
    int numShownButtons() const noexcept { return juce::jmax (1, juce::jmin (numButtons, 3)); }

    juce::Component::SafePointer<juce::Component> parent;
    std::function<void (int)> callback;
    int numButtons = 0;
    int selected = 1;
    bool showProgress = false;
    bool closing = false;
    double progress = 0.0;
    juce::Rectangle<int> panelBounds;
    /** The height that the message's lines take at the given width. */
    int messageHeightFor (int width) const;

    juce::Label titleLabel, messageLabel;
    juce::TextButton button1, button2, button3;
    juce::ProgressBar progressBar { progress, juce::ProgressBar::Style::linear };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxAlertComponent)
};

/** "OK"; the callback, when given, receives 1. */
void showMessageAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                       std::function<void (int)> callback = {});

/** "Yes" (1, selected first: Return answers it) and "No" (2, Escape answers it). */
void showConfirmAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                       std::function<void (int)> callback);

/** "Cancel" with a progress bar starting at progress; Cancel, Return, Space and Escape answer 1.
    Returned so that the job can update the bar and close the alert when it ends. */
BxAlertComponent* showCancelAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                                   std::function<void (int)> callback, double progress);

/** "Yes" (1), "No" (2), "Cancel" (3). */
void showYesNoCancelAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                           std::function<void (int)> callback);

} // namespace bxjuce
