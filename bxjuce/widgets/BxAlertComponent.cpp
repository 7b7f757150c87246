/*
 * Shows a panel over a parent component and reports which button was chosen. Clicks and keys all
 * end in dismiss, which hands the 1-based number to the callback and then calls closeAsync, which
 * deletes the alert from the message loop. The closing flag is shared by both, so a settled alert
 * neither answers nor closes twice. The alert also listens to its parent, to follow its size and
 * to delete itself when the parent goes. The functions at the end create alerts with fixed button
 * sets.
 */
#include "BxAlertComponent.h"

#include "BxUiScale.h"

namespace bxjuce
{

namespace
{
constexpr float titleFontHeight = 20.0f;
constexpr float messageFontHeight = 15.0f;
// This width and the next are compared in plain component pixels; unlike the font heights they are
// not multiplied by the UI scale.
constexpr int stackBelowContentWidth = 260;
constexpr int singleButtonWidth = 120;

int scaled (float design, float scale) { return juce::roundToInt (design * scale); }
// Scales first and limits afterwards: a design length of 20 at scale 2 with the limits 10 and 24
// gives 24, not 40.
int scaled (float design, float scale, int low, int high) { return juce::jlimit (low, high, scaled (design, scale)); }
} // namespace

BxAlertComponent::BxAlertComponent (juce::Component* parentToCover,
                                    const juce::String& title,
                                    const juce::String& message,
                                    const juce::StringArray& buttonTexts,
                                    bool withProgress,
                                    std::function<void (int)> onResult)
    : parent (parentToCover),
      callback (std::move (onResult)),
      numButtons (buttonTexts.size()),
      showProgress (withProgress)
{
    titleLabel.setFont (juce::FontOptions (titleFontHeight));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    messageLabel.setFont (juce::FontOptions (messageFontHeight));
    messageLabel.setJustificationType (juce::Justification::topLeft);

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &messageLabel, &button1, &button2, &button3, &progressBar })
        addAndMakeVisible (c);

    for (auto* b : { &button1, &button2, &button3 })
        b->addListener (this);

    // The alert needs somewhere to show: without a parent it only takes itself down again,
    // and nobody is answered.
    if (parentToCover == nullptr)
    {
        jassertfalse;
        // The deletion is posted, not done here, because the constructor is still running and the
        // caller's new expression has yet to return.
        closeAsync();
        return;
    }

    parentToCover->addAndMakeVisible (this);

    // The texts go in before setBounds, because resized measures the message to find the panel's
    // height.
    titleLabel.setText (title, juce::dontSendNotification);
    messageLabel.setText (message, juce::dontSendNotification);

    juce::TextButton* buttons[] = { &button1, &button2, &button3 };
    for (int i = 0; i < juce::jmin (numButtons, 3); ++i)
        buttons[i]->setButtonText (buttonTexts[i]);

    if (showProgress)
        progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::white);
    else
        progressBar.setVisible (false);

    setBounds (parentToCover->getLocalBounds());
    setWantsKeyboardFocus (true);
    // A component can take the focus only while it is showing, so this has to come after it was
    // added to the parent.
    grabKeyboardFocus();

    selected = 1;
    updateButtonColours();

    if (const auto scale = getGlobalUiScale(); scale > 1.0f)
    {
        titleLabel.setFont (juce::FontOptions (titleFontHeight * scale));
        messageLabel.setFont (juce::FontOptions (messageFontHeight * scale));
    }

    parentToCover->addComponentListener (this);
}

BxAlertComponent::~BxAlertComponent()
{
    // The pointer is null when there was no parent or when componentBeingDeleted has cleared it.
    // Otherwise the alert must unregister, or the parent would go on calling a deleted listener.
    if (auto* p = parent.getComponent())
        p->removeComponentListener (this);
}

juce::TextButton* BxAlertComponent::getButton (int index) noexcept
{
    juce::TextButton* buttons[] = { &button1, &button2, &button3 };
    // At least one button is always shown, so index 0 gives button1 even when no texts were
    // passed.
    return index >= 0 && index < numShownButtons() ? buttons[index] : nullptr;
}

void BxAlertComponent::dismiss (int result)
{
    // Once closing, the answer is settled: a press that arrives before the alert is gone from
    // the screen (say, after the job behind a progress alert ended) answers nothing.
    if (closing)
        return;

    // The callback is taken out before it runs. closing is still false at that point, so if the
    // callback causes another dismiss, the empty member is what keeps the answer from being given
    // twice.
    auto answer = std::move (callback);
    // A moved-from std::function is valid but unspecified, so it is emptied explicitly.
    callback = nullptr;
    juce::Component::SafePointer<BxAlertComponent> self (this);

    if (answer)
        answer (result);

    // The callback may have deleted the parent, and the alert with it.
    if (self != nullptr)
        closeAsync();
}

void BxAlertComponent::closeAsync()
{
    if (closing)
        return;

    closing = true;
    juce::Component::SafePointer<BxAlertComponent> self (this);
    // dismiss usually runs inside a button's click or the alert's own key handler, and deleting at
    // once would destroy objects whose code is still on the stack. The safe pointer covers an
    // alert that is deleted, for instance with its parent, before the message arrives.
    juce::MessageManager::callAsync ([self]
    {
        if (auto* alert = self.getComponent())
        {
            if (auto* p = alert->getParentComponent())
                p->removeChildComponent (alert);

            delete alert;
        }
    });
}

void BxAlertComponent::setProgress (double value)
{
    // The bar was built on a reference to progress and polls it, so storing the value is enough.
    // The limit matters because JUCE draws a value outside 0 to 1 as an indeterminate bar.
    if (showProgress)
        progress = juce::jlimit (0.0, 1.0, value);
}

void BxAlertComponent::updateButtonColours()
{
    juce::TextButton* buttons[] = { &button1, &button2, &button3 };

    // k counts from 1 to match selected and the numbers given to the callback; the array counts
    // from 0.
    for (int k = 1; k <= 3; ++k)
        buttons[k - 1]->setColour (juce::TextButton::buttonColourId,
                                   juce::Colour (selected == k ? selectedButtonColour : otherButtonColour));

    repaint();
}

bool BxAlertComponent::keyPressed (const juce::KeyPress& key)
{
    // Combinations such as Ctrl+Return are swallowed without answering, so a shortcut meant for
    // the window behind has no effect.
    if (key.getModifiers().isAnyModifierKeyDown())
        return true;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
    {
        // The callback may delete the parent and this alert with it, so no member may be touched
        // after dismiss returns.
        dismiss (selected);
    }
    else if (code == juce::KeyPress::escapeKey)
    {
        // Escape answers with the last button: 2 for Yes/No, 3 for Yes/No/Cancel, 1 when there is
        // a single button.
        dismiss (numButtons);
    }
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        // The selection wraps round: with three buttons, left from 1 gives 0 and becomes 3, right
        // from 3 gives 4 and becomes 1.
        selected += code == juce::KeyPress::leftKey ? -1 : 1;

        if (selected < 1)
            selected = numButtons;
        else if (selected > numButtons)
            selected = 1;

        updateButtonColours();
    }

    return true;
}

void BxAlertComponent::buttonClicked (juce::Button* b)
{
    if (b == &button1)
        dismiss (1);
    else if (b == &button2)
        dismiss (2);
    else if (b == &button3)
        dismiss (3);
}

void BxAlertComponent::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // A pure move needs nothing, since the alert's bounds are relative to the parent and move with
    // it.
    if (wasResized && &c == parent.getComponent())
        setBounds (c.getLocalBounds());
}

void BxAlertComponent::componentBeingDeleted (juce::Component& c)
{
    c.removeComponentListener (this);
    // Cleared so that the destructor does not unregister from the parent a second time. The
    // callback is not run, and the delete has to stay last because it ends this object.
    parent = nullptr;
    closing = true;
    delete this;
}

void BxAlertComponent::paint (juce::Graphics& g)
{
    // Two coats of the veil: the parent shows through at about 6 %.
    g.fillAll (juce::Colour (veilColour));
    // The veil's alpha is 0xc0, 192 of 255, so one coat lets about 25 % through and two let
    // through about a quarter of that.
    g.fillAll (juce::Colour (veilColour));
    g.setColour (juce::Colour (panelColour));
    g.fillRect (panelBounds);
}

int BxAlertComponent::messageHeightFor (int width) const
{
    const auto border = messageLabel.getBorderSize();
    const auto font = messageLabel.getFont();
    juce::GlyphArrangement lines;
    lines.addJustifiedText (font, messageLabel.getText(), 0.0f, 0.0f, (float) juce::jmax (1, width - border.getLeftAndRight()),
                            juce::Justification::topLeft);

    // The label draws whole lines of the font's height.
    const auto height = lines.getBoundingBox (0, -1, true).getHeight();
    // Turns the measured height into a whole number of lines: 45 pixels with a 15-pixel font are
    // 3. An empty message still counts as one line.
    const int count = juce::jmax (1, juce::roundToInt (height / font.getHeight()));
    return juce::roundToInt ((float) count * font.getHeight()) + border.getTopAndBottom();
}

// Works from the outside in: margins, panel size, then the content from the title down. Each part
// takes no more than the height still left, so in a small window parts shrink, to nothing if need
// be, instead of getting negative sizes.
void BxAlertComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    const float s = juce::jmax (getGlobalUiScale(), 1.0f);

    const int m = scaled (16.0f, s);
    // The margin is at most an eighth of each side: a width of 100 gives 12 instead of 16 and
    // leaves 76 for the panel.
    const int mx = juce::jmin (W / 8, m), my = juce::jmin (H / 8, m);
    const int aw = W - 2 * mx, ah = H - 2 * my;

    // As the margins take no more than a quarter of a side, this happens only when a side is 0.
    // The empty panel makes paint draw just the veil.
    if (aw < 1 || ah < 1)
    {
        panelBounds = {};
        return;
    }

    const int pw = juce::jmin (aw, scaled (520.0f, s));

    const int padY = scaled (20.0f, s, 10, 24);
    const int padX = scaled (24.0f, s, 12, 28);
    const int titleH = scaled (32.0f, s, 24, 40);
    const int gap = scaled (10.0f, s, 6, 14);
    const int btnH = scaled (28.0f, s, 24, 34);
    const int progH = showProgress ? scaled (16.0f, s, 12, 24) : 0;
    const int cw = juce::jmax (0, pw - 2 * padX);

    const int shown = juce::jmin (numButtons, 3);
    // At scale 1 a window 300 wide leaves a panel of 268 and a content width of 220, so two
    // buttons are placed one above the other.
    const bool stacked = cw < stackBelowContentWidth && numButtons > 1;
    const int rows = stacked ? shown : 1;
    // The height of everything below the message. At scale 1, one button with a progress bar needs
    // 10 + 16 + 28 = 54, and two stacked buttons without a bar need 28 + 10 + 28 = 66.
    const int blockHeight = (showProgress ? gap + progH : 0) + (rows - 1) * gap + rows * btnH;

    // A message longer than the usual box (a reason with a folder's path) makes the box taller,
    // as far as the screen allows, rather than losing its last lines.
    const int needed = 2 * padY + titleH + gap + messageHeightFor (cw) + blockHeight;
    const int ph = juce::jmin (ah, juce::jmax (scaled (showProgress ? 250.0f : 220.0f, s), needed));
    const int px = mx + aw / 2 - pw / 2;
    const int py = my + ah / 2 - ph / 2;
    panelBounds = { px, py, pw, ph };

    const int cx = px + padX;
    int cy = py + padY, ch = juce::jmax (0, ph - 2 * padY);

    const int th = juce::jmin (ch, titleH);
    titleLabel.setBounds (cx, cy, cw, th);
    cy += th;
    ch -= th;

    const int g1 = juce::jmin (ch, gap);
    // The block is reserved at the bottom before the message gets the rest. With a 220-pixel panel
    // at scale 1 and one button, 180 remain inside the padding: 32 for the title, 10 for the gap,
    // 28 for the button and 110 for the message.
    int F = juce::jmin (ch - g1, blockHeight);
    int bottom = cy + ch - F;
    messageLabel.setBounds (cx, cy + g1, cw, ch - g1 - F);

    if (showProgress)
    {
        const int h = juce::jmin (F, progH);
        progressBar.setBounds (cx, bottom, cw, h);
        const int g2 = juce::jmin (F - h, gap);
        bottom += h + g2;
        // F is the height still free in the block and bottom its moving top edge: 54 less 16 for
        // the bar and 10 for the gap leaves exactly one 28-pixel row.
        F -= h + g2;
    }

    juce::TextButton* buttons[] = { &button1, &button2, &button3 };
    button2.setVisible (numButtons > 1);
    button3.setVisible (numButtons > 2);
    const int bh = juce::jmin (F, btnH);

    if (shown <= 1)
    {
        const int w = juce::jmin (cw, singleButtonWidth);
        button1.setBounds (cx + (cw - w) / 2, bottom, w, bh);
    }
    else if (! stacked)
    {
        // Integer division: three buttons in a content width of 472 get (472 - 20) / 3 = 150 each,
        // and the 2 spare pixels stay at the right.
        const int w0 = (cw - (shown - 1) * gap) / shown;
        int x = cx, A = cw;

        for (int i = 0; i < shown; ++i)
        {
            const int w = juce::jmin (A, w0);
            buttons[i]->setBounds (x, bottom, w, bh);
            x += w;
            A -= w;
            const int step = juce::jmin (A, gap);
            x += step;
            A -= step;
        }
    }
    else
    {
        int y = bottom;

        for (int i = 0; i < shown; ++i)
        {
            // When the window's height has limited the panel, the lower rows shrink first and may
            // end with height 0.
            const int h = juce::jmin (F, btnH);
            buttons[i]->setBounds (cx, y, cw, h);
            const int step = juce::jmin (F - h, gap);
            y += h + step;
            F -= h + step;
        }
    }
}

void showMessageAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                       std::function<void (int)> callback)
{
    // The pointer is dropped on purpose, since the alert belongs to its parent's display and
    // deletes itself.
    new BxAlertComponent (parent, title, message, { TRANS ("OK") }, false, std::move (callback));
}

void showConfirmAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                       std::function<void (int)> callback)
{
    new BxAlertComponent (parent, title, message, { TRANS ("Yes"), TRANS ("No") }, false, std::move (callback));
}

BxAlertComponent* showCancelAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                                   std::function<void (int)> callback, double progress)
{
    auto* alert = new BxAlertComponent (parent, title, message, { TRANS ("Cancel") }, true, std::move (callback));
    // The constructor leaves progress at 0, so the starting value is set separately, through the
    // same limit.
    alert->setProgress (progress);
    return alert;
}

void showYesNoCancelAlert (juce::Component* parent, const juce::String& title, const juce::String& message,
                           std::function<void (int)> callback)
{
    // The order of the texts fixes the answers: Cancel is last, so Escape gives 3 as well.
    new BxAlertComponent (parent, title, message, { TRANS ("Yes"), TRANS ("No"), TRANS ("Cancel") }, false,
                          std::move (callback));
}

} // namespace bxjuce
