/*
 * Drives labels, sliders and text editors in a real top-level window and checks their state,
 * colours and pixels after each step. The fixture puts a slider in the window, and clickBox
 * releases the mouse on its text box, which makes the label open an editor over itself as a child
 * of the slider. A key, a loss of focus or a gesture on the slider closes that editor again,
 * committing or discarding the text. A closed editor leaves its parent at once but is deleted by
 * the message loop, so tests that look for the deletion, or reopen the box, deliver pending
 * messages first.
 */
#include "WidgetTestSupport.h"

#include "bxjuce/widgets/BxLabel.h"
#include "bxjuce/widgets/BxLookAndFeel.h"
#include "bxjuce/widgets/BxScreenKeyboard.h"
#include "bxjuce/widgets/BxSlider.h"
#include "bxjuce/widgets/BxTextEditor.h"
#include "bxjuce/widgets/BxUiScale.h"

#include <gtest/gtest.h>

using bxjuce::BxLabel;
using bxjuce::BxSlider;
using bxjuce::BxTextEditor;

namespace
{
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

// Returns the first direct child that is a BxLabel, or null when the slider has none. The slider
// owns the label and replaces it whenever its look changes, so a pointer obtained earlier is stale
// after that and must be looked up again.
BxLabel* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<BxLabel*> (child))
            return label;
    return nullptr;
}

/** A BxSlider 0..100 at 10 with its text box, in a real window (editing needs the focus). */
struct SliderInWindow : ::testing::Test
{
    SliderInWindow()
    {
        // The window takes this raw pointer over: its destructor deletes its children, and the
        // slider deletes its own label in turn.
        slider = new BxSlider ("cutoff");
        slider->setRange (0.0, 100.0, 1.0);
        slider->setValue (10.0, juce::dontSendNotification);
        slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff112233));
        slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff445566));
        slider->setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xff778899));
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xffaabbcc));
        // Colours reach the text box when it is made, as for a screen that sets them up first.
        slider->setKeyboardParentProvider ([this] { return &window; });
        // Rebuilds the text box now that the colours are set. The label made before this point is
        // replaced, which is why box is looked up only at the end.
        slider->lookAndFeelChanged();
        window.addAndMakeVisible (slider);
        slider->setBounds (20, 20, 160, 120);
        box = textBoxOf (*slider);
    }

    // Calls the label's mouseUp directly at a point inside it, so the outcome can be checked as
    // soon as this returns. With dragged set, the event says that the press happened 20 pixels
    // further right and that the mouse has moved since.
    void clickBox (juce::ModifierKeys mods = leftButton, bool dragged = false)
    {
        box->mouseUp (widgettest::mouseEvent (*box, { 5.0f, 5.0f }, mods, 1, dragged));
    }

    // Destroying the window deletes the slider and the label, so the two raw pointers below must
    // not be deleted by a test.
    widgettest::DesktopWindow window { 400, 300 };
    BxSlider* slider = nullptr;
    BxLabel* box = nullptr;
};
}

TEST (UiScale, StaysWithinOneToFour)
{
    // Out-of-range values are clamped when stored: 0.5 and -3 both become 1, and 10 becomes 4,
    // while 1.5 and the upper bound 4 stay as they are.
    struct Case { float set, stored; };
    for (auto c : { Case { 0.5f, 1.0f }, Case { 10.0f, 4.0f }, Case { 1.5f, 1.5f }, Case { 4.0f, 4.0f }, Case { -3.0f, 1.0f } })
    {
        bxjuce::setGlobalUiScale (c.set);
        EXPECT_FLOAT_EQ (bxjuce::getGlobalUiScale(), c.stored) << c.set;
    }

    // The scale is global to the process, so it goes back to 1 for the tests that run afterwards.
    bxjuce::setGlobalUiScale (1.0f);
}

TEST_F (SliderInWindow, TextBoxIsALabelOfOurs)
{
    // The fixture does not check its lookup, so a slider without a BxLabel stops here and not at a
    // null dereference below.
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isEditableOnSingleClick());
    EXPECT_TRUE (box->isEditableOnDoubleClick());
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xff112233));
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), juce::Colour (0xff445566));
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colour (0xffaabbcc));
    // The fixture sets neither position nor size of the text box; these come from BxSlider itself.
    EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (slider->getTextBoxWidth(), 80);
    EXPECT_EQ (slider->getTextBoxHeight(), 30);
    EXPECT_EQ (&slider->getLookAndFeel(), &slider->getOwnLookAndFeel());
    // The range has an interval of 1, so the value is shown without decimals.
    EXPECT_EQ (box->getText(), "10");
}

TEST_F (SliderInWindow, ClickEditsOverTheBoxInTheSlidersColours)
{
    clickBox();
    ASSERT_TRUE (box->isBeingEdited());
    auto* editor = box->getEditor();
    ASSERT_NE (editor, nullptr);

    // The editor is a sibling of the label and not its child: a child would vanish when the label
    // is hidden. Sharing the slider as parent also makes the two bounds directly comparable.
    EXPECT_EQ (editor->getParentComponent(), slider);
    EXPECT_EQ (editor->getBounds(), box->getBounds());
    EXPECT_TRUE (editor->isVisible());
    EXPECT_FALSE (box->isVisible());
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_EQ (editor->getHighlightedText(), "10") << "all selected";
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xff112233));
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff445566));
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), juce::Colour (0xff778899));
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xffaabbcc));
    // The slider has a single outline colour, which serves the editor both with and without the
    // focus.
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xffaabbcc));
    // Calling an empty std::function throws, so its presence is asserted before the call.
    ASSERT_TRUE (editor->keyboardParentProvider);
    EXPECT_EQ (editor->keyboardParentProvider(), &window);
}

// The attempts share one label, so each must leave it closed or the following check would fail for
// the wrong reason.
TEST_F (SliderInWindow, ClicksThatDoNotEdit)
{
    clickBox (rightButton);
    EXPECT_FALSE (box->isBeingEdited()) << "right button";
    clickBox (leftButton, true);
    EXPECT_FALSE (box->isBeingEdited()) << "dragged since the press";
    // The x of -5 lies left of the label, as when the button is let go after sliding off it.
    box->mouseUp (widgettest::mouseEvent (*box, { -5.0f, 5.0f }, leftButton));
    EXPECT_FALSE (box->isBeingEdited()) << "released outside";

    // A component counts as disabled when a parent is, so disabling the window is enough to block
    // the label. It has to be enabled again before the double click below.
    window.setEnabled (false);
    clickBox();
    EXPECT_FALSE (box->isBeingEdited()) << "disabled parent";
    window.setEnabled (true);

    box->mouseDoubleClick (widgettest::mouseEvent (*box, { 5.0f, 5.0f }, leftButton, 2));
    EXPECT_TRUE (box->isBeingEdited()) << "a double click edits too";
}

TEST_F (SliderInWindow, ReturnCommitsEscapeDiscards)
{
    struct Case { int key; const char* typed; double value; const char* text; };
    // The rows run in order on one slider. Escape comes first because it expects the fixture's 10
    // to survive; then "42" is stored, and "250" is clamped to the maximum of 100, which the label
    // shows in place of the typed text.
    const Case cases[] = {
        { juce::KeyPress::escapeKey, "55", 10.0, "10" },
        { juce::KeyPress::returnKey, "42", 42.0, "42" },
        { juce::KeyPress::returnKey, "250", 100.0, "100" },   // the slider keeps its range
    };

    for (const auto& c : cases)
    {
        clickBox();
        ASSERT_TRUE (box->isBeingEdited());
        // The editor dies during the loop body; a SafePointer turns null at that moment, where a
        // raw pointer would dangle.
        juce::Component::SafePointer<BxTextEditor> editor (box->getEditor());
        editor->setText (c.typed);
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress (c.key)));

        EXPECT_FALSE (box->isBeingEdited()) << c.typed;
        EXPECT_TRUE (box->isVisible());
        // The editor is detached but still alive here. The key is handled inside the editor's own
        // method, so deleting it during the call would destroy an object still in use.
        EXPECT_EQ (editor->getParentComponent(), nullptr) << "taken off the slider at once";
        EXPECT_DOUBLE_EQ (slider->getValue(), c.value) << c.typed;
        EXPECT_EQ (box->getText(), c.text);

        messageloop::deliverPending();
        EXPECT_EQ (editor.getComponent(), nullptr) << "deleted on the loop";
    }
}

TEST_F (SliderInWindow, FocusLossCommitsAndTouchingTheSliderDiscards)
{
    clickBox();
    box->getEditor()->setText ("77");
    auto* other = new juce::TextEditor();
    window.addAndMakeVisible (other);
    other->setBounds (200, 200, 100, 24);
    // Moving the focus to another component of the same window takes it from the box's editor,
    // which commits the typed 77.
    other->grabKeyboardFocus();
    EXPECT_FALSE (box->isBeingEdited());
    EXPECT_DOUBLE_EQ (slider->getValue(), 77.0);

    // Each round opens the box, types 5 and then touches the slider by press, drag or wheel.
    for (int gesture = 0; gesture < 3; ++gesture)
    {
        clickBox();
        ASSERT_TRUE (box->isBeingEdited());
        box->getEditor()->setText ("5");
        const auto e = widgettest::mouseEvent (*slider, { 80.0f, 30.0f }, leftButton);

        if (gesture == 0)
            slider->mouseDown (e);
        else if (gesture == 1)
            slider->mouseDrag (e);
        else
            slider->mouseWheelMove (e, juce::MouseWheelDetails {});

        EXPECT_FALSE (box->isBeingEdited()) << gesture;
        // Compares with the discarded 5 and not with the old value, because the gesture itself may
        // move the slider.
        EXPECT_NE (slider->getValue(), 5.0) << gesture;
        // Ends the gesture and lets the closed editor be deleted, so that the next round starts
        // clean.
        slider->mouseUp (e);
        messageloop::deliverPending();
    }
}

TEST_F (SliderInWindow, TheFrameworksEditorNeverOpens)
{
    // The slider sets the framework's editable flag on its text box, so a Tab into the box, an
    // accessibility press or the slider's request for its text box editor would each open the
    // framework's in-place editor; every one opens ours instead.
    auto ours = [this] { return box->isBeingEdited() && box->getCurrentTextEditor() == nullptr; };
    // Every route has to start from a closed box; an editor left open by the previous one would
    // make ours() true by itself.
    auto endEdit = [this] { box->endEditing (false); messageloop::deliverPending(); };

    // Called through the base class, where focusGained is public; the virtual call still reaches
    // the label's override.
    static_cast<juce::Component*> (box)->focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (ours()) << "Tab";
    endEdit();

    auto* handler = box->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::editableText);
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (ours()) << "accessibility press";
    endEdit();

    slider->showTextBox();
    EXPECT_TRUE (ours()) << "the slider's request";
    endEdit();

    // The same call with another cause: only the Tab case above opens the editor.
    static_cast<juce::Component*> (box)->focusGained (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (box->isBeingEdited()) << "focus by other means does not edit";
}

TEST_F (SliderInWindow, DeletingTheLabelWhileEditingTakesItsEditor)
{
    clickBox();
    juce::Component::SafePointer<BxTextEditor> editor (box->getEditor());
    ASSERT_NE (editor.getComponent(), nullptr);

    // A new look rebuilds the text box, deleting the one being edited.
    juce::LookAndFeel_V4 other;
    // Setting a look triggers the rebuild at once. The fixture's box pointer dangles from here on,
    // so the end of the test searches again with textBoxOf.
    slider->setLookAndFeel (&other);
    // No messages are delivered before this check: the editor goes together with its label and
    // does not wait for the loop, unlike after a normal close.
    EXPECT_EQ (editor.getComponent(), nullptr);

    // Handing the slider a keyboard parent puts its own look back.
    slider->setKeyboardParentProvider ([] { return nullptr; });
    // The slider must have dropped the local look by now, because that look is destroyed at the
    // end of this test, before the fixture's window and slider.
    EXPECT_EQ (&slider->getLookAndFeel(), &slider->getOwnLookAndFeel());
    EXPECT_NE (textBoxOf (*slider), nullptr);
}

TEST (LabelEditing, ALabelOutsideASliderUsesItsOwnColours)
{
    widgettest::DesktopWindow window;
    auto* label = new BxLabel ("name", "PROGRAM 1");
    label->setColour (juce::Label::textColourId, juce::Colour (0xff010203));
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0xff040506));
    label->setColour (juce::Label::outlineColourId, juce::Colour (0xff070809));
    // Single click off, double click on.
    label->setEditable (false, true);
    window.addAndMakeVisible (label);
    label->setBounds (10, 10, 120, 24);

    EXPECT_FALSE (label->getWantsKeyboardFocus()) << "the label itself takes no focus";
    label->mouseUp (widgettest::mouseEvent (*label, { 5.0f, 5.0f }, leftButton));
    EXPECT_FALSE (label->isBeingEdited()) << "double click only";

    // Opens the editor without a click, so the single-click setting does not matter here.
    label->beginEditing();
    ASSERT_TRUE (label->isBeingEdited());
    auto* editor = label->getEditor();
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xff010203));
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff040506));
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff070809));
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xff070809));
    EXPECT_EQ (editor->getText(), "PROGRAM 1");

    int changes = 0;
    label->onTextChange = [&] { ++changes; };
    // Changes only the editor's text; the label keeps "PROGRAM 1" until endEditing (true) copies
    // it over and reports one change.
    editor->setText ("LEAD");
    label->endEditing (true);
    EXPECT_EQ (label->getText(), "LEAD");
    EXPECT_EQ (changes, 1);
    // No editor is open any more, so there is nothing to commit and no second notification.
    label->endEditing (true);
    EXPECT_EQ (changes, 1) << "ending twice does nothing";
    messageloop::deliverPending();

    // The editor is placed in the label's parent, so a label without one stays closed.
    BxLabel loose ("loose", "x");
    loose.beginEditing();
    EXPECT_FALSE (loose.isBeingEdited()) << "no parent to show an editor in";
}

TEST (TextEditorLook, OutlineFollowsTheFocus)
{
    widgettest::DesktopWindow window;
    bxjuce::BxLookAndFeel look;
    auto* editor = new BxTextEditor();
    editor->setLookAndFeel (&look);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::red);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00ff00));
    window.addAndMakeVisible (editor);
    editor->setBounds (10, 10, 200, 30);

    auto image = widgettest::snapshot (*editor);
    // Half of a 1-pixel line centred on the edge falls inside the component, so row 0 is half red
    // over black: 255 / 2 is about 128. The x of 100 is mid-width, clear of the rounded corners.
    EXPECT_NEAR (image.getPixelAt (100, 0).getRed(), 128, 8) << "a 1-pixel line centred on the edge";
    EXPECT_EQ (image.getPixelAt (100, 1), juce::Colours::black);
    EXPECT_NE (image.getPixelAt (0, 0), juce::Colours::red) << "rounded corner";

    editor->grabKeyboardFocus();
    ASSERT_TRUE (editor->hasKeyboardFocus (true));
    image = widgettest::snapshot (*editor);
    // With the focus the line is 2 pixels wide, so one full pixel lies inside: row 0 has the exact
    // colour and row 1 is still background.
    EXPECT_EQ (image.getPixelAt (100, 0), juce::Colour (0xff00ff00)) << "2 pixels centred on the edge";
    EXPECT_EQ (image.getPixelAt (100, 1), juce::Colours::black);

    // The look is declared after the window and so destroyed before it, while the editor lives
    // until the window goes. The editor must let go of the look first.
    editor->setLookAndFeel (nullptr);
}

TEST (TextEditorKeys, ReturnAndEscapeGiveAwayTheFocusAndSayWhich)
{
    widgettest::DesktopWindow window;
    auto* editor = new BxTextEditor();
    window.addAndMakeVisible (editor);
    editor->setBounds (10, 10, 200, 30);
    std::vector<bool> focusChanges;
    editor->onFocusChange = [&] (bool has) { focusChanges.push_back (has); };

    struct Case { juce::KeyPress key; bool ends, escape; };
    // Only the plain keys end the editing. Shift with return, ctrl with escape and an ordinary
    // letter leave the focus where it is.
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true, true },
        { juce::KeyPress (juce::KeyPress::returnKey), true, false },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), false, false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false, false },
        { juce::KeyPress ('q', 0, 'q'), false, false },
    };

    for (const auto& c : cases)
    {
        // Cleared before the focus is taken, so the gain is part of the record: a key that ends
        // editing gives true, false and any other just true.
        focusChanges.clear();
        editor->grabKeyboardFocus();
        ASSERT_TRUE (editor->hasKeyboardFocus (false));
        // The second row proves this, as the escape of the first row had set the flag.
        EXPECT_FALSE (editor->isLeftWithEscape()) << "cleared when focus comes back";
        editor->keyPressed (c.key);
        EXPECT_EQ (! editor->hasKeyboardFocus (false), c.ends) << c.key.getTextDescription();
        EXPECT_EQ (editor->isLeftWithEscape(), c.escape) << c.key.getTextDescription();
        const std::vector<bool> expected = c.ends ? std::vector<bool> { true, false } : std::vector<bool> { true };
        EXPECT_EQ (focusChanges, expected)
            << c.key.getTextDescription();
        // Rows that kept the focus must lose it here, or the next grab would change nothing and
        // report no gain. The false recorded now is dropped by the clear at the top of the loop.
        editor->giveAwayKeyboardFocus();
    }
}

TEST (TextEditorKeys, ScreenKeyboardOnlyWhenEnabledAndOnlyWhileFocused)
{
    widgettest::DesktopWindow window (600, 400);
    auto* panel = new juce::Component();
    window.addAndMakeVisible (panel);
    // Smaller than the window, so the keyboard's bounds tell which of the two it was placed in.
    panel->setBounds (0, 0, 300, 200);
    auto* editor = new BxTextEditor();
    panel->addAndMakeVisible (editor);
    editor->setBounds (10, 10, 200, 30);

    editor->grabKeyboardFocus();
    EXPECT_EQ (editor->getScreenKeyboard(), nullptr) << "off by default";
    editor->giveAwayKeyboardFocus();

    editor->setScreenKeyboardEnabled (true);
    editor->grabKeyboardFocus();
    auto* keyboard = editor->getScreenKeyboard();
    ASSERT_NE (keyboard, nullptr);
    EXPECT_EQ (keyboard->getParentComponent(), panel) << "the editor's parent without a provider";
    // The keyboard spans its parent's width at the bottom, 152 pixels high: 200 - 152 gives the y
    // of 48.
    EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (0, 48, 300, 152));
    EXPECT_EQ (keyboard->getTargetEditor(), editor);
    // Were the keyboard to take the focus, the editor would lose it and so remove the keyboard
    // again.
    EXPECT_TRUE (editor->hasKeyboardFocus (false)) << "the keyboard takes no focus";

    editor->giveAwayKeyboardFocus();
    EXPECT_EQ (editor->getScreenKeyboard(), nullptr);
    // Only the editor is left, so the keyboard was taken out of the panel and not merely hidden.
    EXPECT_EQ (panel->getNumChildComponents(), 1);

    editor->keyboardParentProvider = [&window] { return &window; };
    editor->grabKeyboardFocus();
    ASSERT_NE (editor->getScreenKeyboard(), nullptr);
    // Now placed in the window: 600 wide, with its top at 400 - 152 = 248.
    EXPECT_EQ (editor->getScreenKeyboard()->getBounds(), juce::Rectangle<int> (0, 248, 600, 152));
    editor->giveAwayKeyboardFocus();
    // The one remaining child is the panel.
    EXPECT_EQ (window.getNumChildComponents(), 1);
}
