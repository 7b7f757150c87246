/*
 * Drives the tutorial's edit mode with made-up mouse gestures and checks what the controller
 * stores. Dragging a card, or a handle on a card or highlight frame, should change the component,
 * the controller's current layout and the script step behind it, so the tests compare these with
 * one another and with the raw script document. The last two tests need no controller: they feed
 * numbers straight into the overlay's geometry functions.
 */
#include <gtest/gtest.h>

#include "FakeTutorialHost.h"
#include "MessageLoop.h"
#include "TutorialTestSupport.h"
#include "bxjuce/tutorial/BxTutorialController.h"

using bxjuce::BxTutorialController;
using bxjuce::BxTutorialOverlay;
using bxjuce::BxTutorialRect;

namespace
{
// Both points are local to the target. The last argument marks the event as dragged when they
// differ, so a press at its own point counts as not moved.
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<int> local, juce::Point<int> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), local.toFloat(), juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
             downAt.toFloat(), now, 1, local != downAt };
}

/** Presses at a point of the component, drags by delta and releases. */
void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> delta)
{
    c.mouseDown (mouseEvent (c, from, from));
    c.mouseDrag (mouseEvent (c, from + delta, from));
    // The release repeats the last drag position in local coordinates. The tests expect a shift of
    // exactly one delta, so the release must not add a second one although the component has
    // already moved.
    c.mouseUp (mouseEvent (c, from + delta, from));
}

BxTutorialOverlay::Handle& handleOf (juce::Component& area, int kind)
{
    for (auto* child : area.getChildren())
        if (auto* handle = dynamic_cast<BxTutorialOverlay::Handle*> (child); handle != nullptr && handle->getKind() == kind)
            return *handle;

    // Throwing lets the function return a plain reference; GoogleTest turns the exception into a
    // failure of the running test.
    throw std::runtime_error ("no handle");
}

BxTutorialRect rectIn (const juce::var& document, int step, const char* layout, const char* member)
{
    // Looks a value up by name in nested juce::var objects. A name the object lacks gives a void
    // var, which reads as 0.
    const auto r = document["steps"][step][juce::Identifier (layout)][juce::Identifier (member)];
    return { (int) r["x"], (int) r["y"], (int) r["w"], (int) r["h"] };
}

/** The desktop script in the plug-in: the first running step is the script's fourteenth. */
struct EditRun
{
    EditRun()
    {
        // EXPECT rather than ASSERT, because the fatal macros return from the enclosing function
        // in a way a constructor does not allow.
        EXPECT_TRUE (controller.start (&host, tutorialtest::embeddedScript ("firstrun_json"), {}));
        controller.setEditMode (true);
        // Hooked up last, so that edits counts nothing reported while starting or entering the
        // mode.
        controller.onEdited = [this] { ++edits; };
    }

    BxTutorialOverlay& overlay() { return *controller.getOverlay(); }

    // Declared before the controller, which is given its address, so that it is destroyed after
    // it.
    FakeTutorialHost host { "desktop", false };
    BxTutorialController controller;
    int edits = 0;
};
} // namespace

TEST (TutorialEditMode, EditsLandInTheStepTheyCameFrom)
{
    EditRun run;
    ASSERT_EQ (run.controller.getCurrentStepId(), "step-15");
    // Refers to the controller's own steps, so the checks after the drag see the edited values.
    const auto& scriptSteps = run.controller.getScript().steps;
    ASSERT_EQ (scriptSteps[13].id, "step-15");

    drag (run.overlay().getCard(), { 200, 60 }, { 100, 20 });

    // The card starts at (108, 115), so the drag by (100, 20) gives (208, 135) with the size kept.
    // The highlight is compared as well because moving the card must leave it alone.
    const BxTutorialRect moved { 208, 135, 401, 133 };
    const BxTutorialRect highlight { 33, 144, 65, 63 };
    EXPECT_EQ (run.overlay().getCard().getBounds(), juce::Rectangle<int> (208, 135, 401, 133));
    EXPECT_EQ (scriptSteps[13].findLayout ("desktop")->card, moved);
    EXPECT_EQ (scriptSteps[13].findLayout ("desktop")->highlight, highlight);
    EXPECT_EQ (run.controller.getCurrentLayout()->card, moved);
    EXPECT_EQ (rectIn (run.controller.getScript().document, 13, "desktop", "card"), moved);
    EXPECT_EQ (rectIn (run.controller.getScript().document, 13, "desktop", "highlight"), highlight);
    EXPECT_GT (run.edits, 0);

    // The step at the running index in the script is not touched.
    EXPECT_EQ (scriptSteps[0].findLayout ("desktop")->card, (BxTutorialRect { 554, 565, 380, 119 }));
    EXPECT_EQ (rectIn (run.controller.getScript().document, 0, "desktop", "card"), (BxTutorialRect { 554, 565, 380, 119 }));
    // The end button follows the card.
    EXPECT_EQ (run.overlay().getEndButton().getPosition(), juce::Point<int> (216, 143));
}

TEST (TutorialEditMode, TheCallersDocumentStaysAsItWas)
{
    FakeTutorialHost host;
    BxTutorialController controller;
    auto script = tutorialtest::embeddedScript ("firstrun_json");
    // Copying a juce::var that holds an object shares the object, so an edit made in place would
    // show up here too. The controller has to work on a copy of its own.
    const auto original = script.document;
    ASSERT_TRUE (controller.start (&host, script, {}));
    controller.setEditMode (true);
    drag (controller.getOverlay()->getCard(), { 200, 60 }, { 100, 20 });
    EXPECT_EQ (rectIn (original, 13, "desktop", "card"), (BxTutorialRect { 108, 115, 401, 133 }));
}

TEST (TutorialEditMode, ResizingStopsAtTheMinimumWithTheOppositeEdgeFixed)
{
    EditRun run;
    auto& card = run.overlay().getCard();

    // Left edge dragged far right: 16 design units wide, right edge where it was.
    drag (handleOf (card, 7), { 4, 4 }, { 500, 0 });
    // The right edge is at 108 + 401 = 509, so the left edge stops at 509 - 16 = 493 instead of
    // following the mouse to 608.
    EXPECT_EQ (run.controller.getCurrentLayout()->card, (BxTutorialRect { 108 + 401 - 16, 115, 16, 133 }));

    // Bottom-right corner grows the card.
    drag (handleOf (card, 4), { 4, 4 }, { 30, 40 });
    // Growth starts from the shrunken card: 16 + 30 = 46 wide and 133 + 40 = 173 high.
    EXPECT_EQ (run.controller.getCurrentLayout()->card, (BxTutorialRect { 493, 115, 46, 173 }));

    // The highlight frame resizes the highlight.
    auto& frame = run.overlay().getHighlightFrame();
    ASSERT_TRUE (frame.isVisible());
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (33, 144, 65, 63));
    drag (handleOf (frame, 1), { 4, 4 }, { 0, -10 });
    // Kind 1 is the top edge. Raising it by 10 takes y from 144 to 134 and the height from 63 to
    // 73, so the bottom stays at 207.
    EXPECT_EQ (run.controller.getCurrentLayout()->highlight, (BxTutorialRect { 33, 134, 65, 73 }));
}

TEST (TutorialEditMode, AStepWithoutHighlightWritesAnEmptyOne)
{
    EditRun run;
    run.controller.goToStep ("step-18");
    EXPECT_FALSE (run.overlay().getHighlightFrame().isVisible());
    // Editing the card alone is enough to store a highlight for the step, here with all sides 0.
    drag (run.overlay().getCard(), { 100, 100 }, { -5, -5 });
    EXPECT_EQ (run.controller.getCurrentLayout()->highlight, BxTutorialRect {});
    EXPECT_EQ (run.controller.getCurrentLayout()->card, (BxTutorialRect { 260, 292, 476, 154 }));
    EXPECT_EQ (rectIn (run.controller.getScript().document, 16, "desktop", "highlight"), BxTutorialRect {});
}

TEST (TutorialEditMode, OutsideTheModeNothingMoves)
{
    EditRun run;
    auto& card = run.overlay().getCard();
    EXPECT_TRUE (handleOf (card, 0).isVisible());
    EXPECT_EQ (card.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

    run.controller.setEditMode (false);
    EXPECT_FALSE (handleOf (card, 0).isVisible());
    // Leaving the mode takes the frame out of its parent altogether, while the card's handles are
    // only hidden.
    EXPECT_EQ (run.overlay().getHighlightFrame().getParentComponent(), nullptr);
    drag (card, { 200, 60 }, { 100, 20 });
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (108, 115, 401, 133));
    EXPECT_EQ (run.edits, 0);

    // The controller's own flag alone does not edit: the overlay must be editable too.
    run.controller.editMode = true;
    drag (card, { 200, 60 }, { 100, 20 });
    EXPECT_EQ (run.edits, 0);

    // Brings the controller and the overlay back into the mode together before reset, which must
    // clear the flag.
    run.controller.setEditMode (true);
    run.controller.reset();
    EXPECT_FALSE (run.controller.editMode);
}

TEST (TutorialEditMode, HandlesSitOnTheEdgesAndResizeByKind)
{
    struct Placement { int kind, w, h; juce::Point<int> at; };
    // Kinds run clockwise from the top-left corner, and a handle is 8 units square: at width 100
    // the right column is at 100 - 8 = 92 and the middle at 92 / 2 = 46. A width of 6 would give
    // -2, which is held at 0.
    const Placement placements[] = {
        { 0, 100, 60, { 0, 0 } }, { 1, 100, 60, { 46, 0 } }, { 2, 100, 60, { 92, 0 } }, { 3, 100, 60, { 92, 26 } },
        { 4, 100, 60, { 92, 52 } }, { 5, 100, 60, { 46, 52 } }, { 6, 100, 60, { 0, 52 } }, { 7, 100, 60, { 0, 26 } },
        { 4, 8, 8, { 0, 0 } }, { 3, 6, 30, { 0, 11 } },
    };
    for (const auto& p : placements)
        EXPECT_EQ (BxTutorialOverlay::Handle::positionFor (p.kind, p.w, p.h), p.at) << p.kind << " " << p.w;

    struct Resize { int kind; juce::Point<int> delta; juce::Rectangle<int> expected; };
    const juce::Rectangle<int> start { 100, 100, 50, 40 };
    // The start area ends at x 150 and y 140. Moving the left edge by 60 would put it at 160, so
    // it is held at 150 - 16 = 134. Moving the right edge by -100 puts it at 50, which becomes the
    // new x with the minimum width.
    const Resize resizes[] = {
        { 0, { -10, -5 }, { 90, 95, 60, 45 } },
        { 2, { 10, -5 }, { 100, 95, 60, 45 } },
        // Dragged past the opposite edge, the moving edge takes its place.
        { 3, { -100, 0 }, { 50, 100, 16, 40 } },
        { 5, { 0, -60 }, { 100, 80, 50, 16 } },
        { 6, { 60, 3 }, { 134, 100, 16, 43 } },
        { 1, { 0, 30 }, { 100, 124, 50, 16 } },
    };
    for (const auto& r : resizes)
        EXPECT_EQ (BxTutorialOverlay::Handle::resizedArea (r.kind, start, r.delta, 16), r.expected) << r.kind;
}

TEST (TutorialEditMode, ScreenRectanglesMapBackToDesignUnits)
{
    BxTutorialOverlay overlay;
    overlay.setSize (1136, 800);
    overlay.setDesignSize (568, 320);

    struct Case { juce::Rectangle<int> screen; BxTutorialRect design; };
    // The scale is the smaller of 1136 / 568 = 2 and 800 / 320 = 2.5, which leaves (800 - 640) / 2
    // = 80 above the canvas. So y 272 maps to (272 - 80) / 2 = 96. Small sizes rise to 16, and a
    // position above the canvas stays negative: (0 - 80) / 2 = -40.
    const Case cases[] = {
        { { 32, 272, 1072, 256 }, { 16, 96, 536, 128 } },
        { { 0, 80, 1136, 640 }, { 0, 0, 568, 320 } },
        { { 11, 91, 4, 4 }, { 6, 6, 16, 16 } },
        { { 0, 0, 100, 100 }, { 0, -40, 50, 50 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (overlay.designRectFromScreen (c.screen), c.design) << c.screen.toString();
}
