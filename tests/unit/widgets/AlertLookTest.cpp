/*
 * Opens the framework's save dialog on a file that already exists, presses Save and checks the
 * overwrite question that follows. A snapshot of the alert is scanned for reddish pixels, whose
 * bounding box stands for the warning sign. The question is finally dismissed and the file must be
 * untouched.
 */
#include "FindButton.h"
#include "Gallery.h"
#include "MessageLoop.h"
#include "ORNAudioProcessor.h"
#include "TemporaryRoot.h"

#include <gtest/gtest.h>

namespace
{
juce::AlertWindow* findAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    // Counts down because the desktop lists its components from back to front, so the frontmost
    // alert is found first.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return alert;
    return nullptr;
}
} // namespace

TEST (AlertLook, TheOverwriteQuestionShowsItsWholeWarningSignInsideTheBox)
{
    TemporaryRoot root;
    ORNAudioProcessor processor;   // makes the product's look the default, as every instance does

    const auto existing = root.get().getChildFile ("FLUTE.ork8kprog");
    ASSERT_TRUE (existing.replaceWithText ("kept"));

    // The framework's own save dialog, as a save chooser opens it where the system has none.
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        existing, nullptr, nullptr);
    juce::FileChooserDialogBox dialog ("Choose a file to save...", {}, browser, true, juce::Colours::darkgrey);
    dialog.centreWithDefaultSize();
    dialog.setVisible (true);
    messageloop::deliverPending();

    auto* save = findButton (dialog, TRANS ("Save"));
    ASSERT_NE (save, nullptr);
    // The click is only posted here. The alert appears once messages run, hence the wait of up to
    // five seconds.
    save->triggerClick();
    ASSERT_TRUE (messageloop::runUntil ([] { return findAlertWindow() != nullptr; }, 5000));

    auto& alert = *findAlertWindow();
    EXPECT_EQ (alert.getName(), TRANS ("File already exists"));
    gallery::save (alert, "alerts", "file-already-exists");

    // The sign's colour, wherever it is drawn, lies inside the box clear of its edge, and left of
    // the text.
    const auto picture = alert.createComponentSnapshot (alert.getLocalBounds(), true, 1.0f);
    // Red must beat the pixel's own green by more than 40 and the box's red by more than 20, which
    // excludes grey text and background.
    const auto background = alert.findColour (juce::AlertWindow::backgroundColourId);
    juce::Rectangle<int> sign;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (const auto p = picture.getPixelAt (x, y); p.getRed() > p.getGreen() + 40 && p.getRed() > background.getRed() + 20)
                sign = sign.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : sign.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (sign.isEmpty()) << "no warning sign drawn";
    EXPECT_GE (sign.getX(), 8);
    EXPECT_GE (sign.getY(), 8);
    // The right edge is exclusive, so column 79 is the last allowed.
    EXPECT_LE (sign.getRight(), 80);
    EXPECT_GE (sign.getWidth(), 40) << "the whole sign, not a cut corner";
    EXPECT_GE (sign.getHeight(), 36);

    // Result 0 declines the overwrite; delivering messages lets the dialog handle that before the
    // file is read.
    alert.exitModalState (0);
    messageloop::deliverPending();
    EXPECT_EQ (existing.loadFileAsString(), "kept");
}
