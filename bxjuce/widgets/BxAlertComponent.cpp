#include "BxAlertComponent.h"

namespace bxjuce
{

namespace
{
constexpr int boxWidth = 420;
constexpr int margin = 16;
constexpr int titleHeight = 28;
constexpr int messageHeight = 72;
constexpr int progressHeight = 20;
constexpr int buttonHeight = 32;
constexpr int buttonGap = 8;
} // namespace

BxAlertComponent::BxAlertComponent (juce::Component* parent,
                                    const juce::String& title,
                                    const juce::String& message,
                                    const juce::StringArray& buttonTexts,
                                    int option,
                                    std::function<void (int)> onResult)
    : parentComponent (parent),
      titleText (title),
      messageText (message),
      callback (std::move (onResult))
{
    setWantsKeyboardFocus (true);

    // Between one and three buttons: an alert that could not be answered would never close.
    auto texts = buttonTexts;
    texts.removeEmptyStrings();

    if (texts.isEmpty())
        texts.add (TRANS ("OK"));

    for (int i = 0; i < juce::jmin (3, texts.size()); ++i)
    {
        auto* b = buttons.add (new juce::TextButton (texts[i]));
        const int number = i + 1;
        b->onClick = [this, number] { buttonPressed (number); };
        addAndMakeVisible (b);
    }

    if (option == withProgress)
    {
        progressBar = std::make_unique<juce::ProgressBar> (progress);
        addAndMakeVisible (*progressBar);
    }

    if (parent != nullptr)
    {
        setBounds (parent->getLocalBounds());
        parent->addAndMakeVisible (this);
        parent->addComponentListener (this);
    }
    else
    {
        setSize (boxWidth + 2 * margin, 2 * margin + titleHeight + messageHeight
                                             + (progressBar != nullptr ? progressHeight + margin : 0)
                                             + buttonHeight + 2 * margin);
        addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    toFront (true);
}

BxAlertComponent::~BxAlertComponent()
{
    if (auto* p = parentComponent.getComponent())
        p->removeComponentListener (this);
}

void BxAlertComponent::setProgress (double value)
{
    if (progressBar != nullptr)
        progress = juce::jlimit (0.0, 1.0, value);
}

void BxAlertComponent::closeAsync()
{
    if (closing)
        return;

    closing = true;
    juce::Component::SafePointer<BxAlertComponent> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (auto* alert = self.getComponent())
            alert->close();
    });
}

void BxAlertComponent::buttonPressed (int number)
{
    if (closing)
        return;

    closing = true;
    auto result = std::move (callback);
    callback = nullptr;

    // The alert is gone from the screen before the caller hears the answer, so a callback that
    // opens the next alert finds a clean parent.
    setVisible (false);
    if (auto* p = getParentComponent())
        p->removeChildComponent (this);

    juce::Component::SafePointer<BxAlertComponent> self (this);
    juce::MessageManager::callAsync ([self] { delete self.getComponent(); });

    if (result)
        result (number);
}

void BxAlertComponent::close()
{
    setVisible (false);
    delete this;
}

void BxAlertComponent::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (wasResized && &c == parentComponent.getComponent())
        setBounds (c.getLocalBounds());
}

void BxAlertComponent::componentBeingDeleted (juce::Component& c)
{
    c.removeComponentListener (this);
    parentComponent = nullptr;
    closing = true;
    callback = nullptr;

    if (auto* p = getParentComponent())
        p->removeChildComponent (this);

    juce::Component::SafePointer<BxAlertComponent> self (this);
    juce::MessageManager::callAsync ([self] { delete self.getComponent(); });
}

juce::Rectangle<int> BxAlertComponent::getBoxBounds() const
{
    const int height = 2 * margin + titleHeight + messageHeight
                     + (progressBar != nullptr ? progressHeight + margin : 0)
                     + buttonHeight;
    return getLocalBounds().withSizeKeepingCentre (juce::jmin (boxWidth, getWidth()), juce::jmin (height, getHeight()));
}

void BxAlertComponent::paint (juce::Graphics& g)
{
    if (isOnDesktop())
        g.fillAll (findColour (juce::AlertWindow::backgroundColourId));
    else
        g.fillAll (juce::Colours::black.withAlpha (0.6f));

    const auto box = getBoxBounds();
    g.setColour (findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (box.toFloat(), 6.0f);
    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 6.0f, 1.0f);

    auto area = box.reduced (margin);
    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (juce::FontOptions (18.0f, juce::Font::bold));
    g.drawFittedText (titleText, area.removeFromTop (titleHeight), juce::Justification::centred, 1);
    g.setFont (juce::FontOptions (15.0f));
    g.drawFittedText (messageText, area.removeFromTop (messageHeight), juce::Justification::centred, 4);
}

void BxAlertComponent::resized()
{
    auto area = getBoxBounds().reduced (margin);
    area.removeFromTop (titleHeight + messageHeight);

    if (progressBar != nullptr)
    {
        progressBar->setBounds (area.removeFromTop (progressHeight));
        area.removeFromTop (margin);
    }

    auto row = area.removeFromTop (buttonHeight);
    const int n = buttons.size();
    const int width = n > 0 ? (row.getWidth() - (n - 1) * buttonGap) / n : 0;

    for (auto* b : buttons)
    {
        b->setBounds (row.removeFromLeft (width));
        row.removeFromLeft (buttonGap);
    }
}

BxAlertComponent* showMessageAlert (juce::Component* parent,
                                    const juce::String& title,
                                    const juce::String& message,
                                    std::function<void (int)> onResult)
{
    return new BxAlertComponent (parent, title, message, { TRANS ("OK") },
                                 BxAlertComponent::noProgress, std::move (onResult));
}

BxAlertComponent* showCancelAlert (juce::Component* parent,
                                   const juce::String& title,
                                   const juce::String& message,
                                   std::function<void (int)> onCancel,
                                   double initialProgress)
{
    auto* alert = new BxAlertComponent (parent, title, message, { TRANS ("Cancel") },
                                        BxAlertComponent::withProgress, std::move (onCancel));
    alert->setProgress (initialProgress);
    return alert;
}

} // namespace bxjuce
