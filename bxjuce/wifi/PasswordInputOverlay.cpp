/*
 * Builds the password prompt and turns its input into calls on the owning selector. The Connect
 * button and the Return key both end in connect, which hands the field's text to the owner; Cancel
 * asks the owner to close the prompt. The Return key arrives through a key listener on the field,
 * the buttons through buttonClicked. Since connecting destroys this object, each handler must
 * finish without using a member once connect has returned.
 */
#include "PasswordInputOverlay.h"

#include "BxWiFiSelector.h"

namespace bxjuce
{

namespace
{
std::unique_ptr<juce::Label> makeLabel (const juce::String& text, float height, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (juce::Font (juce::FontOptions (height)));
    label->setJustificationType (justification);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    return label;
}
} // namespace

PasswordInputOverlay::PasswordInputOverlay (BxWiFiSelector& o)
    : owner (o),
      titleLabel (makeLabel ("Enter WiFi Password", 24.0f, juce::Justification::centred)),
      ssidLabel (makeLabel ("SSID: ", 15.0f, juce::Justification::centred)),
      passwordLabel (makeLabel ("Password:", 15.0f, juce::Justification::centredLeft)),
      passwordInput (std::make_unique<BxTextEditor> ("passwordInput")),
      connectButton (std::make_unique<juce::TextButton> ("Connect")),
      cancelButton (std::make_unique<juce::TextButton> ("Cancel"))
{
    passwordInput->setMultiLine (false);
    passwordInput->setReturnKeyStartsNewLine (false);
    passwordInput->setReadOnly (false);
    passwordInput->setScrollbarsShown (true);
    passwordInput->setCaretVisible (true);
    passwordInput->setPopupMenuEnabled (true);
    passwordInput->setPasswordCharacter (passwordCharacter);
    // The field keeps a plain pointer to this listener and does not own it; the destructor takes
    // it off again while the field still exists.
    passwordInput->addKeyListener (this);

    connectButton->addListener (this);
    cancelButton->addListener (this);

    for (auto* c : std::initializer_list<juce::Component*> { titleLabel.get(), ssidLabel.get(), passwordLabel.get(),
                                                             passwordInput.get(), connectButton.get(), cancelButton.get() })
        addAndMakeVisible (c);
}

PasswordInputOverlay::~PasswordInputOverlay()
{
    passwordInput->removeKeyListener (this);
}

void PasswordInputOverlay::setNetworkName (const juce::String& name)
{
    ssidLabel->setText ("SSID: " + name, juce::dontSendNotification);
}

// Keyboard focus can only be taken by a component that is showing, so call this after the overlay
// has been added to a visible parent.
void PasswordInputOverlay::focusPasswordInput()
{
    passwordInput->grabKeyboardFocus();
}

void PasswordInputOverlay::resized()
{
    const int w = getWidth();
    titleLabel->setBounds (16, 16, w - 32, 32);
    ssidLabel->setBounds (16, 56, w - 32, 24);
    passwordLabel->setBounds (16, 88, w - 32, 24);
    passwordInput->setBounds (16, 120, w - 32, 24);
    // The two buttons sit 16 pixels apart around the middle: at a width of 400, Cancel covers 64
    // to 192 and Connect 208 to 336. Together they need 272 pixels.
    connectButton->setBounds (w / 2 + 8, 160, 128, 24);
    cancelButton->setBounds (w / 2 - 136, 160, 128, 24);
}

void PasswordInputOverlay::paint (juce::Graphics& g)
{
    // The colour's alpha is 0xc0, about three quarters opaque, so the panel underneath stays
    // faintly visible.
    g.fillAll (juce::Colour (0xc0000000));
}

void PasswordInputOverlay::connect()
{
    // The owner deletes this overlay before it starts the attempt, so nothing of this object
    // is touched afterwards.
    owner.connectWithPassword (passwordInput->getText());
}

void PasswordInputOverlay::buttonClicked (juce::Button* button)
{
    if (button == connectButton.get())
        connect();
    else if (button == cancelButton.get())
        owner.closePasswordInput();
}

bool PasswordInputOverlay::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // Return in the field connects. The widget library's editor ends an edit on Return by
    // giving its focus away, so no text-editor listener would hear of the key; key listeners
    // are asked before the editor itself.
    if (origin != passwordInput.get() || key != juce::KeyPress (juce::KeyPress::returnKey))
        return false;

    connect();
    // True marks the key as used, so it goes no further to the editor. Only a constant may be
    // returned here, as the overlay is already gone.
    return true;
}

} // namespace bxjuce
