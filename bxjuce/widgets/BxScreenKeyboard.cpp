/*
 * Builds an on-screen keyboard from text buttons and turns their clicks into edits of the target
 * editor. Two flags, shiftOn and symbolsOn, choose one of four label pages, and a page change only
 * rewrites the button texts. Clicks arrive in buttonClicked, which handles the special keys by
 * identity and passes the rest to typeText, so a character key's label is also the text it types.
 * Editing calls can run callbacks that delete the keyboard, so the code checks that it still
 * exists before going on.
 */
#include "BxScreenKeyboard.h"

namespace bxjuce
{
namespace
{
// The order matters: updateKeyLabels adds 1 to lower or digits to reach the shifted page, so upper
// must follow lower and symbols must follow digits.
enum Page { lower, upper, digits, symbols, numPages };

// One string per page and row: each character is one key's label.
struct PageLabels
{
    const char* row1;
    const char* row2;
    const char* row3;
    const char* shift;
    const char* mode;
};

// The row strings need at least numRow1, numRow2 and numRow3 characters, since labelAt reads by
// index without a length check. Trailing spaces pad the shorter rows, and those keys type a space.
constexpr PageLabels pages[numPages] = {
    { "qwertyuiop", "asdfghjkl", "zxcvbnm", "Shift", "123" },
    { "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM", "Shift", "123" },
    { "1234567890", "-/:;()&@\"", ".,?!'  ", "#+=", "ABC" },
    { "[]{}#%^*+=", "_\\|~<>$  ", ".,?!'\"@", "123", "ABC" },
};

constexpr int keyHeight = 24;
constexpr int keyWidth = 48;
constexpr int wideKeyWidth = 72;
constexpr int keyPitch = 56;
constexpr int firstRowY = 16;
constexpr int rowPitch = 32;
constexpr int repeatDelayMs = 500;
constexpr int repeatIntervalMs = 100;

juce::String labelAt (const char* row, int i)
{
    // Going through unsigned char keeps a byte above 127 from becoming a negative value where char
    // is signed.
    return juce::String::charToString ((juce::juce_wchar) (unsigned char) row[i]);
}
}

BxScreenKeyboard::BxScreenKeyboard()
{
    const auto& first = pages[lower];
    auto makeKey = [this] (const juce::String& label)
    {
        auto key = std::make_unique<juce::TextButton> (juce::String(), juce::String());
        addAndMakeVisible (key.get());
        key->setButtonText (label);
        key->addListener (this);
        return key;
    };

    for (int i = 0; i < numRow1; ++i)
        row1[(size_t) i] = makeKey (labelAt (first.row1, i));
    for (int i = 0; i < numRow2; ++i)
        row2[(size_t) i] = makeKey (labelAt (first.row2, i));
    shiftKey = makeKey (first.shift);
    for (int i = 0; i < numRow3; ++i)
        row3[(size_t) i] = makeKey (labelAt (first.row3, i));
    backspaceKey = makeKey ("<X]");
    modeKey = makeKey (first.mode);
    spaceKey = makeKey ({});
    enterKey = makeKey ("Enter");
    caretLeftKey = makeKey ("<-");
    caretRightKey = makeKey ("->");

    setSize (keyboardWidth, keyboardHeight);

    // The target editor must keep the focus (and its caret) while keys are pressed.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // Runs after all the keys have been added, because it reaches them through the child list.
    // Each key needs its own focus settings, as those of the parent do not carry over to it.
    for (auto* child : getChildren())
    {
        if (auto* key = dynamic_cast<juce::TextButton*> (child))
        {
            key->setWantsKeyboardFocus (false);
            key->setMouseClickGrabsKeyboardFocus (false);
            // Keys act on press rather than release; a held key repeats after 500 ms, then every
            // 100 ms.
            key->setTriggeredOnMouseDown (true);
            key->setRepeatSpeed (repeatDelayMs, repeatIntervalMs);
        }
    }

    // The label is what gets typed, so this key needs a real space; an empty label would insert
    // nothing.
    spaceKey->setButtonText (" ");
}

BxScreenKeyboard::~BxScreenKeyboard()
{
    for (auto& k : row1) k.reset();
    for (auto& k : row2) k.reset();
    shiftKey.reset();
    for (auto& k : row3) k.reset();
    backspaceKey.reset();
    modeKey.reset();
    spaceKey.reset();
    enterKey.reset();
    caretLeftKey.reset();
    caretRightKey.reset();
}

void BxScreenKeyboard::addListener (Listener* l)
{
    // A listener added twice is still called once per key.
    listeners.addIfNotAlreadyThere (l);
}

void BxScreenKeyboard::removeListener (Listener* l)
{
    listeners.removeAllInstancesOf (l);
}

void BxScreenKeyboard::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff424242));
}

void BxScreenKeyboard::resized()
{
    // Positions are offsets from the centre line, so the block stays centred at other widths. The
    // top row spans mid - 276 to mid - 276 + 56 * 9 + 48 = mid + 276, and the rows start at y =
    // 16, 48, 80 and 112.
    const int mid = getWidth() / 2;
    const int y1 = firstRowY, y2 = y1 + rowPitch, y3 = y2 + rowPitch, y4 = y3 + rowPitch;

    for (int i = 0; i < numRow1; ++i)
        row1[(size_t) i]->setBounds (mid - 276 + keyPitch * i, y1, keyWidth, keyHeight);
    for (int i = 0; i < numRow2; ++i)
        row2[(size_t) i]->setBounds (mid - 244 + keyPitch * i, y2, keyWidth, keyHeight);

    shiftKey->setBounds (mid - 276, y3, wideKeyWidth, keyHeight);
    for (int i = 0; i < numRow3; ++i)
        row3[(size_t) i]->setBounds (mid - 188 + keyPitch * i, y3, keyWidth, keyHeight);
    enterKey->setBounds (mid + 204, y3, wideKeyWidth, keyHeight);

    modeKey->setBounds (mid - 276, y4, wideKeyWidth, keyHeight);
    spaceKey->setBounds (mid - 196, y4, 304, keyHeight);
    backspaceKey->setBounds (mid + 116, y4, keyWidth, keyHeight);
    caretLeftKey->setBounds (mid + 172, y4, keyWidth, keyHeight);
    caretRightKey->setBounds (mid + 228, y4, keyWidth, keyHeight);
}

void BxScreenKeyboard::updateKeyLabels()
{
    // For example, symbolsOn with shiftOn gives 2 + 1 = 3, the symbols page; with both off the
    // index is 0, the lower page.
    const auto& page = pages[(symbolsOn ? digits : lower) + (shiftOn ? 1 : 0)];

    for (int i = 0; i < numRow1; ++i)
        row1[(size_t) i]->setButtonText (labelAt (page.row1, i));
    for (int i = 0; i < numRow2; ++i)
        row2[(size_t) i]->setButtonText (labelAt (page.row2, i));
    for (int i = 0; i < numRow3; ++i)
        row3[(size_t) i]->setButtonText (labelAt (page.row3, i));

    shiftKey->setButtonText (page.shift);
    modeKey->setButtonText (page.mode);
}

void BxScreenKeyboard::buttonClicked (juce::Button* button)
{
    if (button == shiftKey.get())
    {
        // Shift stays on until it is pressed again or the mode key clears it; typing a character
        // does not release it.
        shiftOn = ! shiftOn;
        updateKeyLabels();
    }
    else if (button == modeKey.get())
    {
        // Clearing shift makes a mode change land on the digits or the lower page, never on a
        // shifted one.
        shiftOn = false;
        symbolsOn = ! symbolsOn;
        updateKeyLabels();
    }
    else if (button == backspaceKey.get())
    {
        if (targetEditor != nullptr)
            targetEditor->deleteBackwards (false);
    }
    else if (button == caretLeftKey.get() || button == caretRightKey.get())
    {
        // The editor's own moves start a new undo transaction first.
        if (targetEditor != nullptr)
        {
            if (button == caretLeftKey.get())
                targetEditor->moveCaretLeft (false, false);
            else
                targetEditor->moveCaretRight (false, false);
        }
    }
    else if (button == enterKey.get())
    {
        pressEnter();
    }
    else if (auto* key = dynamic_cast<juce::TextButton*> (button))
    {
        typeText (key->getButtonText());
    }
}

void BxScreenKeyboard::pressEnter()
{
    // Without a target, Enter does nothing at all: onEnter is not called either.
    if (targetEditor == nullptr)
        return;

    juce::Component::SafePointer<BxScreenKeyboard> self (this);
    juce::Component::SafePointer<juce::TextEditor> target (targetEditor);

    // Exactly as a typed Return: the editor's own handling decides what it means.
    targetEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // The target may have ended its edit and taken this keyboard down with it.
    if (self == nullptr)
        return;

    // An editor that ends its edit on losing focus does so here, if the Return has not already
    // ended it.
    if (target != nullptr)
        target->giveAwayKeyboardFocus();

    // Checked again because giving away the focus can run callbacks that delete this keyboard.
    if (self != nullptr && onEnter)
        onEnter();
}

void BxScreenKeyboard::typeText (const juce::String& text)
{
    juce::Component::SafePointer<BxScreenKeyboard> self (this);

    if (targetEditor != nullptr)
        targetEditor->insertTextAtCaret (text);

    // Loops over a copy, so a callback that adds or removes listeners does not disturb the
    // iteration. Listeners hear of the text even when no target is set.
    for (auto* l : juce::Array<Listener*> (listeners))
    {
        // Tested before each call, since the insertion or an earlier listener may have deleted the
        // keyboard.
        if (self == nullptr)
            return;

        l->screenKeyPressed (this, text);
    }
}
}
