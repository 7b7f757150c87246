/*
 * Turns focus changes into the start and end of an edit: gaining focus tells the owner and may
 * open a screen keyboard, losing it closes the keyboard and tells the owner. Plain Return and
 * Escape only give up the focus, so they reach the owner through focusLost as well.
 */
#include "BxTextEditor.h"

#include "BxScreenKeyboard.h"

namespace bxjuce
{
BxTextEditor::BxTextEditor (const juce::String& name)
    : juce::TextEditor (name, 0)
{
}

BxTextEditor::~BxTextEditor()
{
    // The keyboard holds a plain pointer to this editor, so it has to go first.
    hideScreenKeyboard();
}

bool BxTextEditor::keyPressed (const juce::KeyPress& key)
{
    const bool plain = ! key.getModifiers().isAnyModifierKeyDown();

    if (plain && (key.getKeyCode() == juce::KeyPress::escapeKey || key.getKeyCode() == juce::KeyPress::returnKey))
    {
        // Set before the focus goes, so that onFocusChange (false) can already ask how the edit
        // ended.
        leftWithEscape = key.getKeyCode() == juce::KeyPress::escapeKey;
        giveAwayKeyboardFocus();
        return true;
    }

    return juce::TextEditor::keyPressed (key);
}

void BxTextEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    // The owner's callback may delete this editor; the pointer then turns null and no member is
    // touched.
    juce::Component::SafePointer<juce::Component> self (this);

    if (onFocusChange)
        onFocusChange (true);

    if (self == nullptr)
        return;

    leftWithEscape = false;

    if (screenKeyboardEnabled)
        showScreenKeyboard();
}

void BxTextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    hideScreenKeyboard();

    if (onFocusChange)
        onFocusChange (false);
}

void BxTextEditor::showScreenKeyboard()
{
    juce::Component* parent = keyboardParentProvider ? keyboardParentProvider() : nullptr;

    if (parent == nullptr)
        parent = getParentComponent();

    if (parent == nullptr)
        return;

    hideScreenKeyboard();
    screenKeyboard = std::make_unique<BxScreenKeyboard>();
    screenKeyboard->setTargetEditor (this);
    parent->addAndMakeVisible (screenKeyboard.get());
    // Sits along the bottom edge: a 152-high keyboard in a 480-high parent starts at y 328.
    screenKeyboard->setBounds (0, parent->getHeight() - screenKeyboard->getHeight(),
                               parent->getWidth(), screenKeyboard->getHeight());
}

void BxTextEditor::hideScreenKeyboard()
{
    if (screenKeyboard == nullptr)
        return;

    if (auto* p = screenKeyboard->getParentComponent())
        p->removeChildComponent (screenKeyboard.get());

    screenKeyboard.reset();
}
}
