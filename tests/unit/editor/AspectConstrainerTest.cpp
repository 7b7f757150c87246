#include <gtest/gtest.h>

#include "editor/OrnAspectConstrainer.h"

namespace
{
struct Case
{
    const char* what;
    double ratio;
    juce::Rectangle<int> previous, asked;
    bool left, right;   // the edges being dragged (none: the window or host sets the bounds)
};

juce::Rectangle<int> constrained (juce::ComponentBoundsConstrainer& constrainer, const Case& c)
{
    constrainer.setFixedAspectRatio (c.ratio);
    auto bounds = c.asked;
    constrainer.checkBounds (bounds, c.previous, {}, false, c.left, false, c.right);
    return bounds;
}

const double landscape = 568.0 / 320.0, portrait = 320.0 / 568.0, desktop = 1024.0 / 768.0;
} // namespace

TEST (AspectConstrainer, KeepsTheSizesFittedToADisplay)
{
    // The framework would round 800 / 1.775 = 450.7 up to 451, below an 800 x 480 display's edge.
    const Case cases[] = {
        { "landscape fit on 800 x 480", landscape, { 0, 0, 852, 480 }, { 0, 15, 800, 450 }, false, false },
        { "portrait fit on 999 x 2000", portrait, { 0, 0, 480, 852 }, { 0, 0, 999, 1773 }, false, false },
        { "desktop fit on 1920 x 1040", desktop, { 0, 0, 800, 600 }, { 0, 0, 1386, 1040 }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrnAspectConstrainer constrainer;
        EXPECT_EQ (constrained (constrainer, c), c.asked);
    }

    // Dragging the left edge to a fitted size: the right edge stays, the framework centres the rest.
    OrnAspectConstrainer constrainer;
    const auto dragged = constrained (constrainer, { "left", landscape, { 48, 0, 852, 480 }, { 100, 0, 800, 450 }, true, false });
    EXPECT_EQ (dragged.getRight(), 900);
    EXPECT_EQ (dragged.getWidth(), 800);
    EXPECT_EQ (dragged.getHeight(), 450);
}

TEST (AspectConstrainer, ConstrainsADraggedEdgeAsTheFrameworkDoes)
{
    const Case cases[] = {
        { "widening by the right edge", desktop, { 0, 0, 1024, 768 }, { 0, 0, 2048, 768 }, false, true },
        { "off the ratio by the left edge", landscape, { 48, 0, 852, 480 }, { 100, 0, 800, 480 }, true, false },
        { "two pixels off by the right edge", portrait, { 0, 0, 480, 852 }, { 0, 0, 484, 852 }, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrnAspectConstrainer ours;
        juce::ComponentBoundsConstrainer framework;
        EXPECT_EQ (constrained (ours, c), constrained (framework, c));
        EXPECT_NE (constrained (ours, c), c.asked);
    }
}

// The standalone window's content is the editor's parent and its limits. A tiling window
// manager forces a size on the window; the framework keeps one side and grows the other past
// the window (1900 x 1010 became 1900 x 1425 for the edit view, cutting off its bottom rows).
// The editor infers the dragged edges from what changed, so both ways come here.
TEST (AspectConstrainer, KeepsTheWholeEditorInsideTheAreaAroundIt)
{
    struct Within
    {
        const char* what;
        double ratio;
        juce::Rectangle<int> limits, previous, asked;
        bool right;
        juce::Point<int> expected;
    };

    const Within cases[] = {
        { "edit view, window forced wide", desktop, { 1900, 1040 }, { 0, 30, 1024, 768 }, { 0, 30, 1900, 1010 }, false, { 1346, 1010 } },
        { "edit view, forced wider again", desktop, { 1900, 1040 }, { 0, 30, 1346, 1010 }, { 0, 30, 1900, 1010 }, true, { 1346, 1010 } },
        { "edit view, window forced tall", desktop, { 1400, 1500 }, { 0, 0, 1024, 768 }, { 0, 0, 1400, 1500 }, false, { 1400, 1050 } },
        { "landscape a little off the ratio", landscape, { 800, 480 }, { 0, 0, 852, 480 }, { 0, 10, 800, 470 }, false, { 800, 450 } },
        { "portrait two pixels too tall", portrait, { 487, 864 }, { 0, 0, 480, 852 }, { 7, 9, 480, 855 }, false, { 480, 852 } },
        { "rounded within the area: kept", landscape, { 761, 430 }, { 0, 0, 320, 568 }, { 0, 0, 761, 430 }, false, { 761, 429 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrnAspectConstrainer constrainer;
        constrainer.setFixedAspectRatio (c.ratio);
        auto bounds = c.asked;
        constrainer.checkBounds (bounds, c.previous, c.limits, false, false, false, c.right);
        EXPECT_EQ (bounds.getPosition(), c.asked.getPosition());
        EXPECT_EQ (juce::Point<int> (bounds.getWidth(), bounds.getHeight()), c.expected);
        EXPECT_TRUE (c.asked.contains (bounds));
        EXPECT_TRUE (constrainer.isOnAspect (bounds.getWidth(), bounds.getHeight()));
    }

    // A corner dragged past the area (a host's window growing with it) is the framework's.
    OrnAspectConstrainer ours;
    juce::ComponentBoundsConstrainer framework;
    const Case grown { "corner past the area", desktop, { 0, 0, 1024, 768 }, { 0, 0, 1300, 900 }, false, true };
    ours.setFixedAspectRatio (desktop);
    framework.setFixedAspectRatio (desktop);
    auto byOurs = grown.asked, byFramework = grown.asked;
    ours.checkBounds (byOurs, grown.previous, { 1024, 768 }, false, false, true, true);
    framework.checkBounds (byFramework, grown.previous, { 1024, 768 }, false, false, true, true);
    EXPECT_EQ (byOurs, byFramework);
}

TEST (AspectConstrainer, SizeLimitsStillHold)
{
    OrnAspectConstrainer constrainer;
    constrainer.setFixedAspectRatio (landscape);
    constrainer.setSizeLimits (100, 100, 700, 700);

    juce::Rectangle<int> bounds (0, 0, 800, 450);
    constrainer.checkBounds (bounds, { 0, 0, 568, 320 }, {}, false, false, false, false);
    EXPECT_LE (bounds.getWidth(), 700);
    EXPECT_TRUE (constrainer.isOnAspect (bounds.getWidth(), bounds.getHeight()));
}
