#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace bxjuce
{
/** An on-screen text keyboard for touch screens without a physical one: four rows of keys with
    four label pages (lower case, upper case, digits, symbols) that type into one target
    editor. It never takes the keyboard focus, so the target keeps its caret and selection. */
class BxScreenKeyboard : public juce::Component,
                         private juce::Button::Listener
{
public:
    static constexpr int keyboardWidth = 568;
    static constexpr int keyboardHeight = 152;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The text of every character key or space typed, with or without a target. */
        virtual void screenKeyPressed (BxScreenKeyboard*, const juce::String& text) = 0;
    };

    BxScreenKeyboard();
    ~BxScreenKeyboard() override;

    void setTargetEditor (juce::TextEditor* editor) noexcept { targetEditor = editor; }
    juce::TextEditor* getTargetEditor() const noexcept { return targetEditor; }

    void addListener (Listener*);
    void removeListener (Listener*);

    /** Called after Enter has been passed to the target and the target gave up its focus. */
    std::function<void()> onEnter;

    bool isShiftOn() const noexcept { return shiftOn; }
    bool isSymbolsOn() const noexcept { return symbolsOn; }

    // The keys by role, for whoever needs to reach one (tests, a tutorial pointing at them).
    static constexpr int numRow1 = 10, numRow2 = 9, numRow3 = 7;
    juce::TextButton& getRow1Key (int i) { return *row1[(size_t) i]; }
    juce::TextButton& getRow2Key (int i) { return *row2[(size_t) i]; }
    juce::TextButton& getRow3Key (int i) { return *row3[(size_t) i]; }
    juce::TextButton& getShiftKey() { return *shiftKey; }
    juce::TextButton& getModeKey() { return *modeKey; }
    juce::TextButton& getBackspaceKey() { return *backspaceKey; }
    juce::TextButton& getSpaceKey() { return *spaceKey; }
    juce::TextButton& getEnterKey() { return *enterKey; }
    juce::TextButton& getCaretLeftKey() { return *caretLeftKey; }
    juce::TextButton& getCaretRightKey() { return *caretRightKey; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void updateKeyLabels();
    void pressEnter();
    void typeText (const juce::String& text);

    juce::Array<Listener*> listeners;
    juce::TextEditor* targetEditor = nullptr;
    bool shiftOn = false;
    bool symbolsOn = false;

    // Declared in the order the keys are created, which is their stacking order.
    std::array<std::unique_ptr<juce::TextButton>, numRow1> row1;
    std::array<std::unique_ptr<juce::TextButton>, numRow2> row2;
    std::unique_ptr<juce::TextButton> shiftKey;
    std::array<std::unique_ptr<juce::TextButton>, numRow3> row3;
    std::unique_ptr<juce::TextButton> backspaceKey, modeKey, spaceKey, enterKey, caretLeftKey, caretRightKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxScreenKeyboard)
};
}
