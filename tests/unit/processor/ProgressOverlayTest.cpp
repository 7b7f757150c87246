/*
 * Checks the overlay shown during program transfers: its layout around the centre, its status and
 * cancel action, and the veil it paints. The component is used directly, without a window or a
 * message loop.
 */
#include <gtest/gtest.h>

#include "OrnProgramSendReceiveProgressComponent.h"

TEST (ProgressOverlay, LaysOutAroundTheCentre)
{
    struct Case { int w, h; juce::Rectangle<int> button, bar, label; };
    // At 1024 x 768 the centre is (512, 384): the 112 wide button starts at 512 - 56 = 456 and 384
    // + 60 = 444, the bar at y 404 and the label at y 340. The 321 wide row expects the same
    // bounds as 320, since half of 321 is rounded down to 160.
    const std::vector<Case> cases {
        { 1024, 768, { 456, 444, 112, 24 }, { 376, 404, 272, 24 }, { 376, 340, 272, 40 } },
        { 321, 568, { 104, 344, 112, 24 }, { 24, 304, 272, 24 }, { 24, 240, 272, 40 } },
        { 320, 568, { 104, 344, 112, 24 }, { 24, 304, 272, 24 }, { 24, 240, 272, 40 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        OrnProgramSendReceiveProgressComponent overlay;
        // The overlay has a size of its own before anyone calls setSize().
        EXPECT_EQ (overlay.getWidth(), 320);
        EXPECT_EQ (overlay.getHeight(), 568);
        overlay.setSize (c.w, c.h);
        EXPECT_EQ (overlay.getCancelButton().getBounds(), c.button);
        EXPECT_EQ (overlay.getProgressBar().getBounds(), c.bar);
        EXPECT_EQ (overlay.getStatusLabel().getBounds(), c.label);
    }
}

TEST (ProgressOverlay, ShowsTheTransferAndCallsTheLatestCancelAction)
{
    OrnProgramSendReceiveProgressComponent overlay;
    EXPECT_EQ (overlay.getStatusText(), "(placeholder)");
    EXPECT_EQ (overlay.getCancelButton().getButtonText(), "Cancel");
    EXPECT_TRUE (overlay.getCancelButton().isVisible());
    EXPECT_TRUE (overlay.getProgressBar().isVisible());
    EXPECT_FALSE (overlay.getStatusLabel().isEditable());

    overlay.setProgress (0.25, "Sending Program 33/128");
    EXPECT_DOUBLE_EQ (overlay.getProgress(), 0.25);
    EXPECT_EQ (overlay.getStatusText(), "Sending Program 33/128");

    int first = 0, second = 0;
    overlay.setOnCancel ([&] { ++first; });
    overlay.setOnCancel ([&] { ++second; });
    // Invokes the handler directly; the second action must have replaced the first rather than
    // joined it.
    overlay.getCancelButton().onClick();
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);
}

TEST (ProgressOverlay, VeilsTheEditorInTranslucentBlack)
{
    OrnProgramSendReceiveProgressComponent overlay;
    overlay.setSize (400, 300);

    juce::Image image (juce::Image::ARGB, 400, 300, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        overlay.paintEntireComponent (g, false);
    }

    // White under black at alpha 224: 255 x 31 / 255.
    const auto corner = image.getPixelAt (2, 2);
    // The pixel at (2, 2) lies clear of the centred children, so only the veil covers it; the
    // tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR (corner.getRed(), 31, 2);
    EXPECT_NEAR (corner.getGreen(), 31, 2);
    EXPECT_NEAR (corner.getBlue(), 31, 2);
}
