/*
 * Exercises an alert that covers its parent component and answers with the 1-based number of a
 * button, whether by click, key or a direct dismiss. An answer runs the callback at once, but the
 * alert is deleted later by a message posted to the loop. The tests therefore watch it through a
 * safe pointer and call deliverPending before expecting it to be gone. Closing without an answer,
 * losing the parent first, layout, colours and keyboard focus are covered as well.
 */
#include "WidgetTestSupport.h"

#include "bxjuce/widgets/BxAlertComponent.h"
#include "bxjuce/widgets/BxUiScale.h"

#include <gtest/gtest.h>

using bxjuce::BxAlertComponent;

namespace
{
using AlertPtr = juce::Component::SafePointer<BxAlertComponent>;

// The scale is global, so it must be put back even when a failed ASSERT leaves the test early. It
// returns to 1 and not to the earlier value, so these scopes must not be nested.
struct ScopedUiScale
{
    explicit ScopedUiScale (float s) { bxjuce::setGlobalUiScale (s); }
    ~ScopedUiScale() { bxjuce::setGlobalUiScale (1.0f); }
};

// Gives the snapshots a known background, from which the colour under the alert's veil can be
// worked out.
struct WhiteParent : juce::Component
{
    WhiteParent (int w, int h) { setSize (w, h); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

// Searches from the last child to the first, that is from front to back, so the frontmost alert is
// found when there are several. Returns null if there is none.
BxAlertComponent* alertIn (juce::Component& parent)
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<BxAlertComponent*> (parent.getChildComponent (i)))
            return alert;
    return nullptr;
}

// triggerClick merely posts the press; delivering the messages runs it and the close that it
// posts. The button may therefore be deleted when this returns, and the caller must not use it
// again.
void click (juce::Button& b)
{
    b.triggerClick();
    messageloop::deliverPending();
}
} // namespace

TEST (AlertComponent, PressingTheKthButtonAnswersKOnce)
{
    for (int k = 1; k <= 3; ++k)
    {
        SCOPED_TRACE (k);
        juce::Component parent;
        parent.setSize (800, 600);
        std::vector<int> answers;

        // Nothing here deletes the alert: it removes itself in the posted close, and the safe
        // pointer turns null when that happens.
        AlertPtr alert (new BxAlertComponent (&parent, "Title", "Message", { "One", "Two", "Three" }, false,
                                              [&] (int result) { answers.push_back (result); }));
        ASSERT_NE (alert.getComponent(), nullptr);
        EXPECT_EQ (alert->getParentComponent(), &parent);
        EXPECT_EQ (alert->getBounds(), parent.getLocalBounds());
        EXPECT_EQ (alert->getTitle(), "Title");
        EXPECT_EQ (alert->getMessage(), "Message");
        EXPECT_FALSE (alert->hasProgress());
        EXPECT_FALSE (alert->getProgressBar().isVisible());

        // Button indices start at 0 but answers at 1, so button k - 1 must answer k.
        auto& button = *alert->getButton (k - 1);
        // Both presses are queued before either is handled, so the second reaches an alert that is
        // already closing.
        button.triggerClick();
        button.triggerClick();
        messageloop::deliverPending();
        EXPECT_EQ (answers, std::vector<int> { k }) << "a second press answers nothing";
        EXPECT_EQ (alert.getComponent(), nullptr);
        EXPECT_EQ (parent.getNumChildComponents(), 0);
    }
}

TEST (AlertComponent, StaysUntilTheLoopDeletesIt)
{
    juce::Component parent;
    parent.setSize (400, 300);
    int answer = 0;
    bxjuce::showMessageAlert (&parent, "Error", "The file could not be read.", [&] (int k) { answer = k; });

    AlertPtr alert (alertIn (parent));
    ASSERT_NE (alert.getComponent(), nullptr);
    ASSERT_NE (alert->getButton (0), nullptr);
    EXPECT_EQ (alert->getButton (0)->getButtonText(), "OK");
    // An index past the last button gives null, which also proves that OK is the only one.
    EXPECT_EQ (alert->getButton (1), nullptr);

    // Called directly, so the callback has run by the time it returns; no message needs delivering
    // for the answer.
    alert->dismiss (1);
    EXPECT_EQ (answer, 1);
    EXPECT_NE (alert.getComponent(), nullptr) << "still on screen until the posted close";
    EXPECT_TRUE (alert->isClosing());

    messageloop::deliverPending();
    EXPECT_EQ (alert.getComponent(), nullptr);
}

TEST (AlertComponent, CloseAsyncClosesOnceWithoutAnswering)
{
    juce::Component parent;
    parent.setSize (400, 300);
    int calls = 0;

    AlertPtr alert (bxjuce::showCancelAlert (&parent, "Sending", "Please wait", [&] (int) { ++calls; }, 0.25));
    ASSERT_NE (alert.getComponent(), nullptr);
    EXPECT_TRUE (alert->hasProgress());
    EXPECT_TRUE (alert->getProgressBar().isVisible());
    EXPECT_EQ (alert->getProgressBar().findColour (juce::ProgressBar::foregroundColourId), juce::Colours::white);
    EXPECT_DOUBLE_EQ (alert->getProgress(), 0.25);
    ASSERT_EQ (alert->getNumButtons(), 1);
    EXPECT_EQ (alert->getButton (0)->getButtonText(), "Cancel");

    alert->setProgress (0.75);
    EXPECT_DOUBLE_EQ (alert->getProgress(), 0.75);

    // Two requests in a row must lead to a single deletion.
    alert->closeAsync();
    alert->closeAsync();
    // A press between the request and its delivery must not answer: the job already ended.
    alert->dismiss (1);
    EXPECT_NE (alert.getComponent(), nullptr);

    messageloop::deliverPending();
    EXPECT_EQ (alert.getComponent(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    EXPECT_EQ (calls, 0);
}

TEST (AlertComponent, MessageAlertWithoutCallbackOnlyCloses)
{
    juce::Component parent;
    parent.setSize (400, 300);
    // No callback is passed, so the press below has nothing to call and must still close the
    // alert.
    bxjuce::showMessageAlert (&parent, "Error", "The file could not be read.");

    AlertPtr alert (alertIn (parent));
    ASSERT_NE (alert.getComponent(), nullptr);
    alert->setProgress (0.5);
    EXPECT_DOUBLE_EQ (alert->getProgress(), 0.0) << "no bar, nothing to store";

    click (*alert->getButton (0));
    EXPECT_EQ (alert.getComponent(), nullptr);
}

TEST (AlertComponent, NoCallbackWhenTheParentGoesFirst)
{
    int calls = 0;
    // Declared outside the block so that it outlives the parent and can show that the alert went
    // with it.
    AlertPtr alert;
    {
        juce::Component parent;
        parent.setSize (400, 300);
        bxjuce::showConfirmAlert (&parent, "Title", "Message", [&] (int) { ++calls; });
        alert = alertIn (parent);
        ASSERT_NE (alert.getComponent(), nullptr);
        // Leaves a close message waiting when the parent is destroyed, which is the case this test
        // is about.
        alert->closeAsync();
    }
    EXPECT_EQ (alert.getComponent(), nullptr) << "gone at once, with the parent";
    messageloop::deliverPending();   // the posted close finds nothing
    EXPECT_EQ (calls, 0);
}

TEST (AlertComponent, ACallbackMayDeleteTheParent)
{
    auto parent = std::make_unique<juce::Component>();
    parent->setSize (400, 300);
    int calls = 0;
    // Resetting the parent destroys the alert while its own dismiss is still running. After the
    // callback, dismiss must not touch its members unless it has checked that it still exists.
    bxjuce::showConfirmAlert (parent.get(), "Quit", "Really?", [&] (int) { ++calls; parent.reset(); });

    alertIn (*parent)->dismiss (1);
    EXPECT_EQ (parent, nullptr);
    messageloop::deliverPending();
    EXPECT_EQ (calls, 1);
}

TEST (AlertComponent, Keys)
{
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Case
    {
        const char* name;
        int numButtons;
        std::vector<K> keys;
        int answer;     // 0: none yet
        // Counted from 1 like the answers, so 1 is the first button.
        int selected;
    };
    // Selection starts at 1 and wraps: with three buttons, Right three times goes 2, 3, 1, and
    // Left once goes straight to 3. Moving the selection gives no answer.
    const Case cases[] = {
        { "Return answers the first, selected", 2, { K (K::returnKey) }, 1, 1 },
        { "Space too", 2, { K (K::spaceKey) }, 1, 1 },
        { "Escape answers the last", 2, { K (K::escapeKey) }, 2, 1 },
        { "Escape on a single button", 1, { K (K::escapeKey) }, 1, 1 },
        { "Right then Return", 3, { K (K::rightKey), K (K::returnKey) }, 2, 2 },
        { "Right wraps from the last", 3, { K (K::rightKey), K (K::rightKey), K (K::rightKey) }, 0, 1 },
        { "Left wraps from the first", 3, { K (K::leftKey) }, 0, 3 },
        { "Shift+Return does nothing", 2, { K (K::returnKey, shift, 0) }, 0, 1 },
        { "Shift+Right does nothing", 3, { K (K::rightKey, shift, 0) }, 0, 1 },
        { "a letter does nothing", 2, { K ('y') }, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component parent;
        parent.setSize (800, 600);
        int answer = 0;
        juce::StringArray texts { "Yes", "No", "Cancel" };
        // The second argument is a count, and what exceeds the array is ignored: 2 leaves Yes and
        // No, 1 leaves Yes, and 3 removes nothing.
        texts.removeRange (c.numButtons, 3);
        AlertPtr alert (new BxAlertComponent (&parent, "T", "M", texts, false, [&] (int k) { answer = k; }));

        for (const auto& key : c.keys)
            EXPECT_TRUE (alert->keyPressed (key)) << "every key is swallowed";

        EXPECT_EQ (answer, c.answer);
        EXPECT_EQ (alert->getSelectedButton(), c.selected);

        // The selected button must carry the blue fill and the others grey, so the colours have to
        // follow when the keys move the selection.
        for (int i = 0; i < c.numButtons; ++i)
            EXPECT_EQ (alert->getButton (i)->findColour (juce::TextButton::buttonColourId).getARGB(),
                       i + 1 == c.selected ? 0xff3c69aau : 0xff808080u) << i;

        // Delivers the close of an alert that has answered while its parent still exists. One that
        // has not answered goes with the parent at the end of the pass.
        messageloop::deliverPending();
    }
}

TEST (AlertComponent, LayoutAtUiScaleOneAndAHalf)
{
    ScopedUiScale scale (1.5f);
    WhiteParent parent (1536, 1152);
    bxjuce::showConfirmAlert (&parent, "Overwrite program?", "The program in slot 12 is replaced.", {});
    auto* alert = alertIn (parent);
    ASSERT_NE (alert, nullptr);

    // The panel is 520 x 220 at scale 1, hence 780 x 330 here, and centred: (1536 - 780) / 2 = 378
    // and (1152 - 330) / 2 = 411.
    EXPECT_EQ (alert->getPanelBounds(), juce::Rectangle<int> (378, 411, 780, 330));
    // The two buttons share the content width of 724 with a gap of 14: (724 - 14) / 2 = 355 each.
    EXPECT_EQ (alert->getButton (0)->getBounds(), juce::Rectangle<int> (406, 683, 355, 34));
    EXPECT_EQ (alert->getButton (1)->getBounds(), juce::Rectangle<int> (775, 683, 355, 34));
    EXPECT_EQ (alert->getTitleLabel().getBounds(), juce::Rectangle<int> (406, 435, 724, 40));
    EXPECT_EQ (alert->getMessageLabel().getBounds(), juce::Rectangle<int> (406, 489, 724, 194));
    EXPECT_FLOAT_EQ (alert->getTitleLabel().getFont().getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (alert->getMessageLabel().getFont().getHeight(), 22.5f);

    for (float s : { 1.0f, 2.0f })
    {
        const auto image = widgettest::snapshot (parent, s);
        // Takes component coordinates and converts them to image pixels, so the same points are
        // checked at both snapshot scales.
        auto at = [&] (int x, int y) { return image.getPixelAt ((int) ((float) x * s), (int) ((float) y * s)); };
        // Two coats of the veil over white leave about 6 %.
        EXPECT_NEAR (at (10, 10).getRed(), 16, 2);
        // Two pixels inside the panel's top left corner; the exact colour shows that the panel is
        // opaque over the veil.
        EXPECT_EQ (at (380, 413), juce::Colour (0xff323e44));
        EXPECT_EQ (at (1150, 1100), at (10, 10)) << "outside the panel";
        EXPECT_NE (at (580, 700), juce::Colour (0xff323e44)) << "a button over the panel";
    }

    messageloop::deliverPending();
    alert->closeAsync();
    messageloop::deliverPending();
}

TEST (AlertComponent, AMessageLongerThanTheBoxMakesItTallerAsFarAsTheScreenAllows)
{
    // A failed save's reason with a long folder path, on the landscape screen.
    const juce::String reason = "The program could not be saved in the user bank \"UserPresets.ork8kbank\": its folder "
                                "\"/home/player/.config/a-folder-with-a-long-name/another-folder-with-a-long-name/BELMORAX/ORK8810\" "
                                "does not exist or is no folder.\n\nCould not save a file, please try again. If the problem "
                                "persists, please reboot your device.";

    // The first parent leaves room to grow, the second is too low for it, and the third has a
    // short message that needs no growth.
    struct Case { int width, height; bool grows; };
    for (const auto& c : { Case { 568, 320, true }, Case { 568, 200, true }, Case { 1000, 700, false } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        WhiteParent parent (c.width, c.height);
        bxjuce::showMessageAlert (&parent, "Error", c.grows ? reason + "\n\n" + reason : juce::String ("Short."));
        auto* alert = alertIn (parent);
        ASSERT_NE (alert, nullptr);

        const auto panel = alert->getPanelBounds();
        EXPECT_TRUE (parent.getLocalBounds().contains (panel));
        // Compares two conditions, so growing without need fails as well as not growing. With 32
        // pixels kept free, 320 allows more than 220 but 200 does not.
        EXPECT_EQ (panel.getHeight() > 220, c.grows && c.height > 220 + 32);

        // Every line of the message is drawn above the button.
        const auto& label = alert->getMessageLabel();
        const auto font = label.getFont();
        juce::GlyphArrangement lines;
        lines.addJustifiedText (font, label.getText(), 0.0f, 0.0f, (float) (label.getWidth() - label.getBorderSize().getLeftAndRight()),
                                juce::Justification::topLeft);
        // Wraps the text with the label's own font and inner width, then adds the label's borders,
        // to get the height that the whole message takes.
        const auto needed = lines.getBoundingBox (0, -1, true).getHeight() + (float) label.getBorderSize().getTopAndBottom();

        // A panel that has reached the parent's height less 32 cannot grow further, so there the
        // message may exceed its label. Below that limit all of it must fit, give or take half a
        // pixel of rounding.
        if (panel.getHeight() < c.height - 32)
        {
            EXPECT_GE ((float) label.getHeight() + 0.5f, needed);
        }

        // Holds in all three cases: even a message that is too long must not run under the button.
        EXPECT_LE (label.getBottom(), alert->getButton (0)->getY());

        alert->closeAsync();
        messageloop::deliverPending();
    }
}

TEST (AlertComponent, StacksButtonsInANarrowParentAndFollowsItsSize)
{
    WhiteParent parent (300, 400);
    bxjuce::showYesNoCancelAlert (&parent, "Save?", "Unsaved changes.", {});
    auto* alert = alertIn (parent);
    ASSERT_NE (alert, nullptr);

    // Content 300 - 2 x 16 - 2 x 24 = 220 wide, under 260: one button a row, full width.
    const auto panel = alert->getPanelBounds();
    EXPECT_EQ (panel, juce::Rectangle<int> (16, 90, 268, 220));
    // Rows are 38 apart, 28 for the button and 10 for the gap. Three of them take 104 and end 20
    // above the panel's bottom at 310, so the first starts at 186.
    const int firstTop = alert->getButton (0)->getY();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (alert->getButton (i)->getBounds(), juce::Rectangle<int> (40, firstTop + i * 38, 220, 28)) << i;
    EXPECT_EQ (alert->getButton (2)->getBottom(), panel.getBottom() - 20);

    // Resizing the parent alone must lay out the alert again; (1000 - 520) / 2 and (700 - 220) / 2
    // both give 240.
    parent.setSize (1000, 700);
    EXPECT_EQ (alert->getBounds(), parent.getLocalBounds());
    EXPECT_EQ (alert->getPanelBounds(), juce::Rectangle<int> (240, 240, 520, 220));
    EXPECT_EQ (alert->getButton (0)->getY(), alert->getButton (2)->getY()) << "one row again";

    // Too small for a panel at all.
    parent.setSize (0, 0);
    // Taking margins from a size of 0 would go negative, so the panel must come out empty instead.
    EXPECT_TRUE (alert->getPanelBounds().isEmpty());

    alert->closeAsync();
    messageloop::deliverPending();
}

TEST (AlertComponent, TakesTheFocusFromTheWindowBehind)
{
    // A component has to be showing on the desktop to take keyboard focus, so a plain parent would
    // not do here.
    widgettest::DesktopWindow window (640, 480);
    auto* behind = new juce::TextEditor();
    window.addAndMakeVisible (behind);
    behind->setBounds (10, 10, 200, 24);
    behind->grabKeyboardFocus();
    // Without this, the later check that the editor has lost the focus could pass without its ever
    // having had it.
    ASSERT_TRUE (behind->hasKeyboardFocus (false));

    bxjuce::showMessageAlert (&window, "Note", "Done.");
    AlertPtr alert (alertIn (window));
    // The false argument leaves out child components: the alert itself must hold the focus, not
    // one of its buttons.
    EXPECT_TRUE (alert->hasKeyboardFocus (false));
    EXPECT_FALSE (behind->hasKeyboardFocus (false));

    alert->dismiss (1);
    messageloop::deliverPending();
}
