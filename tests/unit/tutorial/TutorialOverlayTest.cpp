/*
 * Checks the tutorial overlay on its own, with no controller behind it. A step supplies a
 * highlight and a card in design units; the overlay scales them to its size, lays out the card's
 * content and draws a blinking outline, and the tests read the result back as component bounds or
 * snapshot pixels. Live overrides from a host can replace either rectangle until the next step.
 * The remaining tests click the buttons and follow the confirmation question, pumping the message
 * loop because clicks and blinking arrive through it.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "TutorialTestSupport.h"
#include "bxjuce/tutorial/BxTutorialOverlay.h"
#include "bxjuce/widgets/BxAlertComponent.h"

using bxjuce::BxTutorialOverlay;
using bxjuce::BxTutorialRect;

namespace
{
// An overlay without a parent, placed at the origin. Size and design size are set first, so that
// show can already map its rectangles.
struct OverlayRig
{
    OverlayRig (int width, int height, int designWidth, int designHeight)
    {
        overlay.setBounds (0, 0, width, height);
        overlay.setDesignSize (designWidth, designHeight);
    }

    void show (BxTutorialRect highlight, BxTutorialRect card, bool isLast = false, bool showNext = true)
    {
        overlay.setStep (highlight, card, "3/17", "Getting Started", "Some words about this step.", isLast, showNext);
    }

    BxTutorialOverlay overlay;
};

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// Asks for little red, which rules out white text, and leaves room in green and blue for softened
// glyph edges.
bool isCyan (juce::Colour c) { return c.getRed() < 90 && c.getGreen() > 150 && c.getBlue() > 150; }

// The right and bottom limits are excluded, as in juce::Rectangle, and the scan stops at the first
// match. An empty area gives false.
bool anyPixel (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                return true;
    return false;
}

} // namespace

TEST (TutorialOverlay, DesignRectanglesScaleIntoTheOverlayWithTheCanvasCentred)
{
    struct Case
    {
        int W, H, dw, dh;
        BxTutorialRect card;
        juce::Rectangle<int> expected;
    };
    // The card keeps a margin of 8 on each side. At 1024 wide a card of 2000 shrinks to 1024 - 16
    // = 1008, and one of 200 at x 990 moves back to 1024 - 8 - 200 = 816. At half scale the card
    // at (3, 5) covers 1.5 to 7 by 2.5 to 6, which grows to 1 to 7 by 2 to 6, so 6 by 4, and is
    // then pushed to the margin.
    const Case cases[] = {
        { 2048, 1536, 1024, 768, { 554, 565, 380, 119 }, { 1108, 1130, 760, 238 } },
        { 1136, 800, 568, 320, { 16, 96, 536, 128 }, { 32, 80 + 192, 1072, 256 } },
        { 1024, 768, 1024, 768, { 0, 0, 2000, 100 }, { 8, 8, 1008, 100 } },
        { 1024, 768, 1024, 768, { 990, 740, 200, 100 }, { 816, 660, 200, 100 } },
        // Fractional edges grow outward.
        { 512, 384, 1024, 768, { 3, 5, 11, 7 }, { 8, 8, 6, 4 } },
        // A canvas side below 2 counts as 1.
        { 600, 600, 1, 0, { 10, 20, 30, 40 }, { 8, 8, 584, 584 } },
        // Values far outside the range saturate instead of wrapping.
        { 1024, 768, 1024, 768, { 2000000000, 2000000000, 2000000000, 2000000000 }, { 8, 8, 1008, 752 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.W) + "x" + juce::String (c.H) + " card " + juce::String (c.card.x));
        OverlayRig rig (c.W, c.H, c.dw, c.dh);
        rig.show ({}, c.card);
        EXPECT_EQ (rig.overlay.getCard().getBounds(), c.expected);
        // The end button is a fixed 32 by 32, 8 in from the card's corner, and does not grow with
        // the design scale.
        EXPECT_EQ (rig.overlay.getEndButton().getBounds(), c.expected.withSize (32, 32).translated (8, 8));
    }

    // The width fits at 1136 / 568 = 2, the height would allow 2.5, and the smaller factor wins.
    // The canvas is then 640 high, so half of the spare 160 lies above it and nothing is left over
    // sideways.
    OverlayRig centred (1136, 800, 568, 320);
    EXPECT_FLOAT_EQ (centred.overlay.getDesignScale(), 2.0f);
    EXPECT_FLOAT_EQ (centred.overlay.getDesignOrigin().y, 80.0f);
    EXPECT_FLOAT_EQ (centred.overlay.getDesignOrigin().x, 0.0f);
}

TEST (TutorialOverlay, CardContentLayout)
{
    struct Case
    {
        BxTutorialRect card;
        bool showNext;
        juce::Rectangle<int> counter, title, button, text;
    };
    // Bounds are local to the card, with a padding of 12. For a width of 380 the counter starts at
    // 380 - 12 - 48 = 320 and the title ends 8 before it, at 312. Next starts at y 119 - 12 - 28 =
    // 79, and the text stops 6 above it, at 73. Without Next the text runs down to the padding:
    // 119 - 12 - 48 = 59 high.
    const Case cases[] = {
        { { 554, 565, 380, 119 }, true, { 320, 12, 48, 36 }, { 36, 12, 276, 36 }, { 288, 79, 80, 28 }, { 12, 48, 356, 25 } },
        { { 554, 565, 380, 119 }, false, { 320, 12, 48, 36 }, { 36, 12, 276, 36 }, {}, { 12, 48, 356, 59 } },
        // Too narrow for any content: everything collapses onto the padding.
        { { 100, 100, 20, 119 }, true, { 12, 12, 0, 36 }, { 12, 12, 0, 36 }, { 12, 79, 0, 28 }, { 12, 48, 0, 25 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.card.w) + (c.showNext ? " with Next" : " without Next"));
        OverlayRig rig (1024, 768, 1024, 768);
        rig.show ({}, c.card, false, c.showNext);
        EXPECT_EQ (rig.overlay.getCounterLabel().getBounds(), c.counter);
        EXPECT_EQ (rig.overlay.getTitleLabel().getBounds(), c.title);
        EXPECT_EQ (rig.overlay.getTextLabel().getBounds(), c.text);
        EXPECT_EQ (rig.overlay.getNextButton().isVisible(), c.showNext);
        // A hidden button's bounds are left unchecked, so the empty rectangle in that case is only
        // a filler.
        if (c.showNext)
        {
            EXPECT_EQ (rig.overlay.getNextButton().getBounds(), c.button);
        }
    }
}

TEST (TutorialOverlay, OverridesWinOnlyWithAnArea)
{
    OverlayRig rig (1024, 768, 1024, 768);
    rig.show ({ 10, 10, 50, 50 }, { 100, 100, 300, 150 });

    // A width of 0 means no area, so the step's own card stays in force even though the height is
    // set.
    rig.overlay.setCardOverride ({ 200, 300, 0, 80 });
    EXPECT_EQ (rig.overlay.getCard().getBounds(), juce::Rectangle<int> (100, 100, 300, 150));

    rig.overlay.setCardOverride ({ 200, 300, 420, 96 });
    EXPECT_EQ (rig.overlay.getCard().getBounds(), juce::Rectangle<int> (200, 300, 420, 96));
    // The close button goes with the card.
    EXPECT_EQ (rig.overlay.getEndButton().getBounds(), juce::Rectangle<int> (208, 308, 32, 32));

    // A new step forgets both overrides.
    rig.show ({ 10, 10, 50, 50 }, { 100, 100, 300, 150 });
    EXPECT_EQ (rig.overlay.getCard().getBounds(), juce::Rectangle<int> (100, 100, 300, 150));

    // A tiny overlay leaves the card where it was.
    rig.overlay.setSize (16, 16);
    // With a margin of 8 on each side, 16 by 16 leaves no room at all, so there is nothing
    // sensible to fit the card into.
    EXPECT_EQ (rig.overlay.getCard().getBounds(), juce::Rectangle<int> (100, 100, 300, 150));
}

TEST (TutorialOverlay, SnapshotShowsCardOutlineAndCross)
{
    // Positions are given in overlay units and multiplied by the scale, so both passes probe the
    // same spots of the drawing.
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        OverlayRig rig (1024, 768, 1024, 768);
        rig.show ({ 100, 400, 200, 100 }, { 400, 100, 380, 119 });
        const auto s = (int) scale;
        auto image = tutorialtest::snapshot (rig.overlay, scale);
        ASSERT_EQ (image.getWidth(), 1024 * s);

        // The outline starts dim; the clear area around it stays transparent.
        const auto dim = pixel (image, 200 * s, 400 * s);
        // An alpha of 89 out of 255 is about 35 percent. This must be read before the message loop
        // runs, since the first tick makes the outline opaque.
        EXPECT_EQ (dim.getAlpha(), 89);
        EXPECT_GT (dim.getRed(), 240);
        EXPECT_LT (dim.getGreen() + dim.getBlue(), 10);
        // The middle of the highlight, then a point outside both highlight and card: only the
        // frame itself is painted, with no veil over the screen.
        EXPECT_EQ (pixel (image, 200 * s, 450 * s).getAlpha(), 0);
        EXPECT_EQ (pixel (image, 50 * s, 50 * s).getAlpha(), 0);

        // Card: translucent black inside a white border.
        EXPECT_EQ (pixel (image, 500 * s, 205 * s), juce::Colour (0xe0000000));
        // The card spans x 400 to 780, so these columns lie just inside its left and right edges;
        // y 160 is about halfway down.
        for (const int x : { 401, 779 })
        {
            const auto border = pixel (image, x * s, 160 * s);
            EXPECT_EQ (border.getAlpha(), 255) << x;
            EXPECT_GE (juce::jmin (border.getRed(), border.getGreen(), border.getBlue()), 0xf0) << x;
        }

        // The cross of the end button, from (10, 10) to (22, 22) inside it.
        const auto cross = pixel (image, (408 + 16) * s, (108 + 16) * s);
        // The button begins at (408, 108), so the probe 16 further in is the middle of the cross,
        // where both strokes meet.
        EXPECT_GT (cross.getBrightness(), 0.75f);
        EXPECT_GT (cross.getAlpha(), 200);

        // Counter and title in cyan, the text in white.
        EXPECT_TRUE (anyPixel (image, juce::Rectangle<int> (400 + 320, 112, 48, 20) * s, isCyan));
        // The areas are the card's corner (400, 100) plus the content layout: the title begins 36
        // in and 12 down, the text 12 in and 48 down.
        EXPECT_TRUE (anyPixel (image, juce::Rectangle<int> (400 + 36, 112, 120, 20) * s, isCyan));
        EXPECT_TRUE (anyPixel (image, juce::Rectangle<int> (412, 148, 200, 20) * s,
                               [] (juce::Colour c) { return c.getBrightness() > 0.9f && c.getAlpha() == 255; }));
        // The same text area is searched for cyan, so that the white found above cannot be a title
        // or counter colour showing through.
        EXPECT_FALSE (anyPixel (image, juce::Rectangle<int> (412, 148, 200, 20) * s, isCyan));

        // The outline brightens on the first tick of the blink timer and dims on the next.
        ASSERT_TRUE (messageloop::runUntil ([&] { return rig.overlay.isBlinkOn(); }, 1000));
        // JUCE delivers timer callbacks through the message loop, so the waits have to pump it;
        // merely sleeping would leave the outline dim.
        EXPECT_EQ (pixel (tutorialtest::snapshot (rig.overlay, scale), 200 * s, 400 * s), juce::Colour (0xffff0000));
        ASSERT_TRUE (messageloop::runUntil ([&] { return ! rig.overlay.isBlinkOn(); }, 1000));
        EXPECT_EQ (pixel (tutorialtest::snapshot (rig.overlay, scale), 200 * s, 400 * s).getAlpha(), 89);
    }
}

TEST (TutorialOverlay, NoOutlineWithoutAHighlight)
{
    OverlayRig rig (600, 400, 600, 400);
    rig.show ({ 0, 0, 0, 0 }, { 100, 100, 200, 100 });
    const auto image = tutorialtest::snapshot (rig.overlay);
    // The card starts at y 100, so anything painted in the top 90 rows could only come from an
    // outline.
    EXPECT_FALSE (anyPixel (image, { 0, 0, 600, 90 }, [] (juce::Colour c) { return c.getAlpha() != 0; }));

    // A live highlight counts only with an area; otherwise the design rectangle applies again.
    rig.show ({ 20, 20, 40, 40 }, { 100, 100, 200, 100 });
    rig.overlay.setHighlightOverride ({ 300, 20, 60, 0 });
    const auto fallback = tutorialtest::snapshot (rig.overlay);
    // The point (40, 20) is on the top edge of the step's rectangle and (330, 20) on that of the
    // live one, so the pair tells which of the two is outlined.
    EXPECT_GT (pixel (fallback, 40, 20).getAlpha(), 0);
    EXPECT_EQ (pixel (fallback, 330, 20).getAlpha(), 0);

    rig.overlay.setHighlightOverride ({ 300, 20, 60, 40 });
    const auto live = tutorialtest::snapshot (rig.overlay);
    EXPECT_EQ (pixel (live, 40, 20).getAlpha(), 0);
    EXPECT_GT (pixel (live, 330, 20).getAlpha(), 0);
}

TEST (TutorialOverlay, ButtonsAndClicks)
{
    juce::Component screen;
    screen.setSize (1024, 768);
    // Components start out invisible, and getComponentAt skips invisible ones, so the hit tests
    // below depend on this.
    screen.setVisible (true);
    juce::TextButton underneath ("under");
    screen.addAndMakeVisible (underneath);
    underneath.setBounds (20, 20, 100, 40);

    BxTutorialOverlay overlay;
    screen.addAndMakeVisible (overlay);
    overlay.setBounds (screen.getLocalBounds());
    overlay.setDesignSize (1024, 768);

    int nexts = 0, ends = 0;
    overlay.setCallbacks ([&] { ++nexts; }, [&] { ++ends; });
    overlay.setStep ({}, { 400, 100, 380, 119 }, "1/4", "T", "x", false, true);
    EXPECT_EQ (overlay.getNextButton().getButtonText(), "Next");

    // The screen stays usable outside the card; the card swallows its clicks.
    EXPECT_EQ (screen.getComponentAt (50, 40), &underneath);
    // This point is inside the card but left of the Next button, which begins at x 400 + 288 =
    // 688.
    auto* onCard = screen.getComponentAt (500, 180);
    ASSERT_NE (onCard, nullptr);
    EXPECT_TRUE (onCard == &overlay.getCard() || overlay.getCard().isParentOf (onCard));

    // triggerClick only posts a message, so the count changes once the loop has delivered it.
    overlay.getNextButton().triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (nexts, 1);

    // On the last step the button changes its text but still reports through the same callback,
    // which is why the count goes on to 2.
    overlay.setStep ({}, { 400, 100, 380, 119 }, "4/4", "T", "x", true, true);
    EXPECT_EQ (overlay.getNextButton().getButtonText(), "Done");
    overlay.getNextButton().triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (nexts, 2);

    // "End Tutorial" asks first: No keeps the tutorial, Yes ends it.
    const auto findAlert = [&]() -> bxjuce::BxAlertComponent*
    {
        // An answered alert may remain a child while it closes, so closing ones are passed over
        // and a match means a question that is still open.
        for (auto* child : overlay.getChildren())
            if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (child); alert != nullptr && ! alert->isClosing())
                return alert;
        return nullptr;
    };

    // The answers are one-based: 2 picks the button at index 1, No, and 1 picks the one at index
    // 0, Yes. No comes first so that the second round also proves that the question can be opened
    // again after a refusal.
    for (const int answer : { 2, 1 })
    {
        SCOPED_TRACE (answer);
        overlay.getEndButton().triggerClick();
        messageloop::deliverPending();
        auto* alert = findAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "End Tutorial");
        EXPECT_EQ (alert->getMessage(), "Do you really want to end the tutorial?");
        ASSERT_EQ (alert->getNumButtons(), 2);
        alert->getButton (answer - 1)->triggerClick();
        messageloop::deliverPending();
        EXPECT_EQ (findAlert(), nullptr);
        // The callback here only counts, so the overlay outlives the Yes and can be used for the
        // checks that follow.
        EXPECT_EQ (ends, answer == 1 ? 1 : 0);
    }

    // Disarmed callbacks make both buttons do nothing.
    overlay.setCallbacks ({}, {});
    overlay.getNextButton().triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (nexts, 2);
}

TEST (TutorialOverlay, TheCloseCrossStaysBeneathItsOpenQuestion)
{
    juce::Component screen;
    screen.setSize (1024, 768);
    screen.setVisible (true);
    BxTutorialOverlay overlay;
    screen.addAndMakeVisible (overlay);
    overlay.setBounds (screen.getLocalBounds());
    overlay.setDesignSize (1024, 768);
    int ends = 0;
    overlay.setCallbacks ({}, [&] { ++ends; });
    overlay.setStep ({ 20, 20, 60, 40 }, { 400, 100, 380, 119 }, "1/4", "T", "x", false, true);

    // Counts instead of returning the first match, because a second question on top of the first
    // is what must not happen.
    const auto openQuestions = [&]
    {
        int n = 0;
        for (auto* child : overlay.getChildren())
            if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (child); alert != nullptr && ! alert->isClosing())
                ++n;
        return n;
    };

    overlay.getEndButton().triggerClick();
    messageloop::deliverPending();
    // Fatal on purpose: the placements below mean nothing without an open question.
    ASSERT_EQ (openQuestions(), 1);

    // Every way the card is placed again while the question is open.
    struct Placement
    {
        const char* what;
        std::function<void()> place;
    };

    // These run in turn on one overlay with the same question open, so each starts from what the
    // one before left behind. Placing the card also places the cross, and neither may end up in
    // front of the question.
    const Placement placements[] = {
        { "a card from the host", [&] { overlay.setCardOverride ({ 100, 400, 300, 100 }); } },
        { "the next step", [&] { overlay.setStep ({ 20, 20, 60, 40 }, { 500, 200, 380, 119 }, "2/4", "T", "y", false, true); } },
        { "a new size", [&] { overlay.setBounds (0, 0, 900, 700); } },
        { "an outline from the host", [&] { overlay.setHighlightOverride ({ 30, 30, 50, 50 }); } },
        { "authoring switched on and off", [&] { overlay.setEditable (true); overlay.setEditable (false); } },
    };

    for (const auto& p : placements)
    {
        SCOPED_TRACE (p.what);
        p.place();

        // The question stays on top: a click where the cross is lands on the question's veil.
        const auto cross = overlay.getEndButton().getBounds().getCentre();
        // The hit test takes the topmost child first. The cross is looked up anew for each
        // placement because it moves with the card: for the card at (100, 400) its centre is (100
        // + 8 + 16, 400 + 8 + 16) = (124, 424).
        auto* hit = overlay.getComponentAt (cross);
        ASSERT_NE (hit, nullptr);
        EXPECT_NE (hit, &overlay.getEndButton());
        EXPECT_TRUE (dynamic_cast<bxjuce::BxAlertComponent*> (hit) != nullptr
                     || hit->findParentComponentOfClass<bxjuce::BxAlertComponent>() != nullptr) << hit->getName();

        // A press reaching the cross anyway asks no second question.
        overlay.getEndButton().triggerClick();
        // triggerClick goes past hit testing, so it reaches the button even while the question
        // covers it.
        messageloop::deliverPending();
        EXPECT_EQ (openQuestions(), 1);
    }

    // Nobody answered the question, so neither moving the card nor pressing the cross again may
    // count as a Yes.
    EXPECT_EQ (ends, 0);
    tutorialtest::saveToGallery (tutorialtest::snapshot (screen), "tutorial-end-question-after-card-moves");
}

TEST (TutorialOverlay, AHiddenOutlineStaysAwayUntilALiveAreaOrTheNextStep)
{
    OverlayRig rig (600, 400, 600, 400);
    rig.show ({ 20, 20, 40, 40 }, { 100, 100, 200, 100 });
    ASSERT_TRUE (rig.overlay.isOutlineShown());
    EXPECT_GT (pixel (tutorialtest::snapshot (rig.overlay), 40, 20).getAlpha(), 0);

    rig.overlay.hideOutline();
    EXPECT_FALSE (rig.overlay.isOutlineShown());
    const auto hidden = tutorialtest::snapshot (rig.overlay);
    EXPECT_FALSE (anyPixel (hidden, { 0, 0, 600, 90 }, [] (juce::Colour c) { return c.getAlpha() != 0; }));
    // Hiding the outline must not take the card along, since the step itself goes on.
    EXPECT_TRUE (rig.overlay.getCard().isVisible());

    // An empty live area does not bring the script's rectangle back; a real one outlines.
    rig.overlay.setHighlightOverride ({});
    // Unlike an empty override on a visible outline, which falls back to the step's rectangle, an
    // empty one after hideOutline changes nothing.
    EXPECT_FALSE (rig.overlay.isOutlineShown());
    rig.overlay.setHighlightOverride ({ 300, 20, 60, 40 });
    EXPECT_TRUE (rig.overlay.isOutlineShown());
    EXPECT_GT (pixel (tutorialtest::snapshot (rig.overlay), 330, 20).getAlpha(), 0);

    // Hidden again so that the next line shows the step itself restoring the outline; the live
    // area had already brought it back.
    rig.overlay.hideOutline();
    rig.show ({ 20, 20, 40, 40 }, { 100, 100, 200, 100 });
    EXPECT_TRUE (rig.overlay.isOutlineShown());

    // An author still sees the rectangle that the step is drawn with.
    rig.overlay.hideOutline();
    // Edit mode outranks the hidden state, and no new step or live area is needed for it.
    rig.overlay.setEditable (true);
    EXPECT_TRUE (rig.overlay.isOutlineShown());
}

TEST (TutorialOverlay, ConfirmationOutlivingTheOverlayDoesNothing)
{
    juce::Component screen;
    screen.setSize (800, 600);
    int ends = 0;
    // Held by pointer so that the test can destroy the overlay while its question is open.
    auto overlay = std::make_unique<BxTutorialOverlay>();
    screen.addAndMakeVisible (*overlay);
    overlay->setBounds (screen.getLocalBounds());
    overlay->setCallbacks ({}, [&] { ++ends; });
    overlay->setStep ({}, { 100, 100, 300, 120 }, "1/1", "", "", true, true);
    overlay->confirmEnd();
    // Destroyed before the loop runs, so whatever the question has posted arrives after its
    // overlay is gone and must not reach the callback.
    overlay.reset();
    messageloop::deliverPending();
    EXPECT_EQ (ends, 0);
    // The question must not stay behind on the parent either, so no child is left.
    EXPECT_EQ (screen.getNumChildComponents(), 0);
}

TEST (TutorialOverlay, JapaneseButtonTexts)
{
    // Installed before the overlay is built, so that texts looked up in its constructor are
    // translated as well as those set with each step.
    tutorialtest::ScopedTranslations japanese ("ja");
    OverlayRig rig (1024, 768, 1024, 768);
    rig.show ({}, { 400, 100, 380, 119 }, false, true);
    // The expected texts go through fromUTF8 because a juce::String built from a plain char
    // literal expects ASCII.
    EXPECT_EQ (rig.overlay.getNextButton().getButtonText(), juce::String::fromUTF8 ("次へ"));
    rig.show ({}, { 400, 100, 380, 119 }, true, true);
    EXPECT_EQ (rig.overlay.getNextButton().getButtonText(), juce::String::fromUTF8 ("完了"));
    EXPECT_EQ (rig.overlay.getEndButton().getTooltip(), juce::String::fromUTF8 ("チュートリアルを終了"));
}
