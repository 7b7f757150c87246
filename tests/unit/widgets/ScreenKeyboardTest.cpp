/*
 * Tests an on-screen keyboard: its key pages, its layout, and what it types into a target editor.
 * Most tests click keys in code through press, while one sends mouse events to the window to
 * exercise typing on mouse-down and auto-repeat. A Recorder listens beside the editor, which shows
 * that typed text goes to both but editing keys do not. The last test lets the editor itself open
 * and remove the keyboard, so a key press there destroys the keyboard that is handling it.
 */
#include "WidgetTestSupport.h"

#include "bxjuce/widgets/BxScreenKeyboard.h"
#include "bxjuce/widgets/BxTextEditor.h"

#include <gtest/gtest.h>

using bxjuce::BxScreenKeyboard;

namespace
{
// triggerClick only posts the click, so pending messages are delivered before returning. The key
// may be deleted during that delivery, and for that reason it is not used afterwards.
void press (juce::Button& key)
{
    key.triggerClick();
    messageloop::deliverPending();
}

struct Recorder : BxScreenKeyboard::Listener
{
    void screenKeyPressed (BxScreenKeyboard*, const juce::String& text) override { typed += text; }
    juce::String typed;
};

/** A keyboard typing into a focused editor in a real window. */
struct KeyboardAndEditor : ::testing::Test
{
    // Editor and keyboard are handed to the window as raw pointers, and the tests never delete
    // them. The keyboard is 152 high, so a top of 248 puts it at the bottom of the 400-pixel
    // window. Focus is taken last, once everything is showing.
    KeyboardAndEditor()
    {
        editor = new juce::TextEditor();
        window.addAndMakeVisible (editor);
        editor->setBounds (10, 10, 300, 30);
        keyboard = new BxScreenKeyboard();
        window.addAndMakeVisible (keyboard);
        keyboard->setTopLeftPosition (0, 248);
        keyboard->setTargetEditor (editor);
        keyboard->addListener (&recorder);
        editor->grabKeyboardFocus();
    }

    widgettest::DesktopWindow window { 568, 400 };
    juce::TextEditor* editor = nullptr;
    BxScreenKeyboard* keyboard = nullptr;
    Recorder recorder;
};
}

TEST (ScreenKeyboard, PagesLabelTheKeys)
{
    struct Page { const char* name; std::vector<bool> shiftThenModePresses; const char* row1; const char* row2; const char* row3; const char* shift; const char* mode; };
    // Presses: true = Shift, false = mode key.
    const Page pages[] = {
        { "lower", {}, "qwertyuiop", "asdfghjkl", "zxcvbnm", "Shift", "123" },
        { "upper", { true }, "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM", "Shift", "123" },
        { "digits", { false }, "1234567890", "-/:;()&@\"", ".,?!'  ", "#+=", "ABC" },
        { "symbols", { false, true }, "[]{}#%^*+=", "_\\|~<>$  ", ".,?!'\"@", "123", "ABC" },
        { "upper, then mode: digits with Shift off", { true, false }, "1234567890", "-/:;()&@\"", ".,?!'  ", "#+=", "ABC" },
        { "symbols, then mode: lower, not upper", { false, true, false }, "qwertyuiop", "asdfghjkl", "zxcvbnm", "Shift", "123" },
    };

    for (const auto& page : pages)
    {
        SCOPED_TRACE (page.name);
        // A new keyboard for each page, so the presses start from lower case.
        BxScreenKeyboard keyboard;

        for (bool shift : page.shiftThenModePresses)
            press (shift ? keyboard.getShiftKey() : keyboard.getModeKey());

        auto labels = [] (auto getKey, int n) { juce::String s; for (int i = 0; i < n; ++i) s += getKey (i).getButtonText(); return s; };
        // The lambdas spell out a reference return type, because a deduced one would try to copy
        // the button.
        EXPECT_EQ (labels ([&] (int i) -> juce::TextButton& { return keyboard.getRow1Key (i); }, 10), page.row1);
        EXPECT_EQ (labels ([&] (int i) -> juce::TextButton& { return keyboard.getRow2Key (i); }, 9), page.row2);
        EXPECT_EQ (labels ([&] (int i) -> juce::TextButton& { return keyboard.getRow3Key (i); }, 7), page.row3);
        EXPECT_EQ (keyboard.getShiftKey().getButtonText(), page.shift);
        EXPECT_EQ (keyboard.getModeKey().getButtonText(), page.mode);
        EXPECT_EQ (keyboard.getSpaceKey().getButtonText(), " ");
        EXPECT_EQ (keyboard.getBackspaceKey().getButtonText(), "<X]");
        EXPECT_EQ (keyboard.getEnterKey().getButtonText(), "Enter");
    }
}

TEST (ScreenKeyboard, KeysKeepTheirSizeAndStayCentred)
{
    BxScreenKeyboard keyboard;
    EXPECT_EQ (keyboard.getBounds(), juce::Rectangle<int> (0, 0, 568, 152));
    // Lays the keys out again directly, since setting an unchanged size would not call resized.
    keyboard.resized();

    struct Case { juce::TextButton* key; juce::Rectangle<int> bounds; };
    // The top row fills the width exactly: ten keys of 48 and nine gaps of 8 make 552, plus a
    // margin of 8 on each side.
    const Case at568[] = {
        { &keyboard.getRow1Key (0), { 8, 16, 48, 24 } },     { &keyboard.getRow1Key (9), { 512, 16, 48, 24 } },
        { &keyboard.getRow2Key (0), { 40, 48, 48, 24 } },    { &keyboard.getShiftKey(), { 8, 80, 72, 24 } },
        { &keyboard.getRow3Key (6), { 432, 80, 48, 24 } },   { &keyboard.getEnterKey(), { 488, 80, 72, 24 } },
        { &keyboard.getModeKey(), { 8, 112, 72, 24 } },      { &keyboard.getSpaceKey(), { 88, 112, 304, 24 } },
        { &keyboard.getBackspaceKey(), { 400, 112, 48, 24 } }, { &keyboard.getCaretRightKey(), { 512, 112, 48, 24 } },
    };
    for (const auto& c : at568)
        EXPECT_EQ (c.key->getBounds(), c.bounds) << c.key->getButtonText();

    keyboard.setSize (1000, 152);
    // The extra 432 pixels are split evenly, so the first key moves from 8 to 8 + 216 = 224.
    EXPECT_EQ (keyboard.getRow1Key (0).getBounds(), juce::Rectangle<int> (224, 16, 48, 24));

    const auto image = widgettest::snapshot (keyboard);
    // This point lies in the added side margin, so the background must cover the full width and
    // not just the key block.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff424242));
}

TEST_F (KeyboardAndEditor, ShiftIsALock)
{
    press (keyboard->getRow2Key (0));    // a
    press (keyboard->getShiftKey());
    // One press of Shift has to last for both of the next letters; a one-shot Shift would give
    // "aBd".
    press (keyboard->getRow3Key (4));    // B
    press (keyboard->getRow2Key (2));    // D
    EXPECT_EQ (editor->getText(), "aBD");
    EXPECT_EQ (recorder.typed, "aBD") << "Shift itself is not typed";
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
}

TEST_F (KeyboardAndEditor, BlankKeysTypeSpaces)
{
    // Two blanks come from the digits page, one from the symbols page and one from the space bar,
    // which makes four spaces.
    press (keyboard->getModeKey());
    press (keyboard->getRow3Key (5));
    press (keyboard->getRow3Key (6));
    press (keyboard->getShiftKey());
    press (keyboard->getRow2Key (7));
    press (keyboard->getSpaceKey());
    EXPECT_EQ (editor->getText(), "    ");
}

TEST_F (KeyboardAndEditor, BackspaceAndCaretsEditAtTheCaret)
{
    editor->setText ("abcd");
    editor->setCaretPosition (4);
    // The caret goes from 4 to 2, backspace removes the "b" before it and leaves it at 1, and one
    // step right puts the "q" between "c" and "d".
    press (keyboard->getCaretLeftKey());
    press (keyboard->getCaretLeftKey());
    press (keyboard->getBackspaceKey());
    EXPECT_EQ (editor->getText(), "acd");
    press (keyboard->getCaretRightKey());
    press (keyboard->getRow1Key (0));
    EXPECT_EQ (editor->getText(), "acqd");
    EXPECT_EQ (recorder.typed, "q") << "only typed text reaches the listeners";

    // Typing replaces the selection, as the editor's own input does.
    editor->selectAll();
    press (keyboard->getRow1Key (1));
    EXPECT_EQ (editor->getText(), "w");
}

TEST_F (KeyboardAndEditor, EnterIsTheEditorsReturnKey)
{
    int returns = 0, enters = 0;
    editor->onReturnKey = [&] { ++returns; };
    keyboard->onEnter = [&] { ++enters; };

    press (keyboard->getEnterKey());
    EXPECT_EQ (returns, 1);
    EXPECT_EQ (enters, 1);
    // Enter also ends the edit: the editor gives up the focus after its return handler has run.
    EXPECT_FALSE (editor->hasKeyboardFocus (false));

    // From here on the keyboard has no editor, and its editing keys must cope with that.
    keyboard->setTargetEditor (nullptr);
    press (keyboard->getEnterKey());
    press (keyboard->getBackspaceKey());
    press (keyboard->getRow1Key (2));
    EXPECT_EQ (enters, 1) << "no target: Enter does nothing";
    EXPECT_EQ (recorder.typed, "e") << "but listeners still hear typed keys";
}

TEST_F (KeyboardAndEditor, APhysicalPressTypesOnMouseDownAndRepeats)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The event position is relative to the window, so the key's centre within the keyboard is
    // offset by the keyboard's own position.
    const auto key = keyboard->getRow1Key (0).getBounds().getCentre() + keyboard->getPosition();
    const auto pos = key.toFloat();
    auto mouse = [&] (juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    // Moves the pointer over the key with no button down, so that the next event is a press on a
    // key already under the mouse.
    mouse ({});
    // Taken before the press, so the measured time is never shorter than the real hold. A reading
    // under 450 ms therefore proves that the 500 ms repeat was not yet due.
    const auto pressed = juce::Time::getMillisecondCounterHiRes();
    mouse (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (editor->getText(), "q") << "fires on the press";
    EXPECT_TRUE (editor->hasKeyboardFocus (false)) << "the press leaves the focus where it was";

    // Held: repeats after 500 ms, then every 100 ms. (A loaded machine may hand this thread
    // back only after the first repeat is due; then there is nothing to see before it.)
    messageloop::runUntil ([] { return false; }, 300);
    if (juce::Time::getMillisecondCounterHiRes() - pressed < 450.0)
    {
        EXPECT_EQ (editor->getText(), "q");
    }
    // Three characters are the press itself and at least two repeats.
    EXPECT_TRUE (messageloop::runUntil ([&] { return editor->getText().length() >= 3; }, 5000));

    mouse ({});
    const auto count = editor->getText().length();
    // Waits long enough for two more repeats at 100 ms, had the release not stopped them.
    messageloop::runUntil ([] { return false; }, 250);
    EXPECT_EQ (editor->getText().length(), count) << "released: no more";
}

TEST (ScreenKeyboard, EnterSurvivesTheEditorTakingTheKeyboardDown)
{
    widgettest::DesktopWindow window (568, 400);
    auto* editor = new bxjuce::BxTextEditor();
    window.addAndMakeVisible (editor);
    editor->setBounds (10, 10, 300, 30);
    editor->setScreenKeyboardEnabled (true);
    // Taking the focus is what makes the enabled editor open its keyboard, so the pointer can be
    // fetched only after this.
    editor->grabKeyboardFocus();
    // A SafePointer turns null when its component is deleted, which lets the test observe the
    // keyboard's end without touching freed memory.
    juce::Component::SafePointer<BxScreenKeyboard> keyboard (editor->getScreenKeyboard());
    ASSERT_NE (keyboard.getComponent(), nullptr);

    int enters = 0;
    keyboard->onEnter = [&] { ++enters; };
    press (keyboard->getEnterKey());

    EXPECT_EQ (keyboard.getComponent(), nullptr) << "Return ended the edit and the keyboard with it";
    // The keyboard is gone before its own callback would be due, so onEnter must not run. With the
    // plain editor above, which leaves the keyboard alive, the same key calls it once.
    EXPECT_EQ (enters, 0);
    EXPECT_FALSE (editor->hasKeyboardFocus (false));
}
