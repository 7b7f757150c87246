#pragma once

#include "BxKeyboardParentProvider.h"

namespace bxjuce
{
class BxScreenKeyboard;

/** A text editor that ends an edit by giving away its focus on Return or Escape (remembering
    which), reports focus changes to its owner, and can bring up an on-screen keyboard while it
    has the focus. */
class BxTextEditor : public juce::TextEditor
{
public:
    explicit BxTextEditor (const juce::String& name = {});
    ~BxTextEditor() override;

    /** Called with true after the editor gains focus, with false after it loses it. */
    std::function<void (bool hasFocus)> onFocusChange;
    KeyboardParentProvider keyboardParentProvider;

    /** Whether the last key that ended the edit was Escape. */
    bool isLeftWithEscape() const noexcept { return leftWithEscape; }

    /** Off by default: only then does focus bring up a screen keyboard. */
    void setScreenKeyboardEnabled (bool enabled) noexcept { screenKeyboardEnabled = enabled; }
    bool isScreenKeyboardEnabled() const noexcept { return screenKeyboardEnabled; }
    BxScreenKeyboard* getScreenKeyboard() const noexcept { return screenKeyboard.get(); }

    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    void showScreenKeyboard();
    void hideScreenKeyboard();

    std::unique_ptr<BxScreenKeyboard> screenKeyboard;
    bool leftWithEscape = false;
    bool screenKeyboardEnabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxTextEditor)
};
}
