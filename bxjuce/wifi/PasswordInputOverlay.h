/*
 * Declares the prompt that collects a password and reports back to the selector that owns it. Its
 * user names the network and gives the field the focus; the answer comes back as a call on the
 * selector, either with the typed text or to close the prompt. The listener bases are private, so
 * the button and key callbacks stay an internal matter.
 */
#pragma once

#include "bxjuce/widgets/BxTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bxjuce
{

class BxWiFiSelector;

/** Asks for the password of a secured network over the whole Wi-Fi panel. What is typed is
    masked, and the text goes nowhere but to the connect attempt. */
class PasswordInputOverlay : public juce::Component,
                             private juce::Button::Listener,
                             private juce::KeyListener
{
public:
    explicit PasswordInputOverlay (BxWiFiSelector& owner);
    ~PasswordInputOverlay() override;

    void setNetworkName (const juce::String& name);
    void focusPasswordInput();

    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getSsidLabel() noexcept { return *ssidLabel; }
    juce::Label& getPasswordLabel() noexcept { return *passwordLabel; }
    BxTextEditor& getPasswordInput() noexcept { return *passwordInput; }
    juce::TextButton& getConnectButton() noexcept { return *connectButton; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }

    void resized() override;
    void paint (juce::Graphics&) override;

    static constexpr juce::juce_wchar passwordCharacter = 0x2022;

private:
    void buttonClicked (juce::Button*) override;
    using juce::Component::keyPressed;
    // Declaring this two-argument form alone would hide the component's own one-argument
    // keyPressed; the using line above keeps both visible.
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void connect();

    // Held by reference, so the selector must outlive the overlay.
    BxWiFiSelector& owner;
    std::unique_ptr<juce::Label> titleLabel, ssidLabel, passwordLabel;
    std::unique_ptr<BxTextEditor> passwordInput;
    std::unique_ptr<juce::TextButton> connectButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PasswordInputOverlay)
};

} // namespace bxjuce
