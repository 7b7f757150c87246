/*
 * Runs the real alert widgets on a small tree of components, window over panel over list, and
 * presses their buttons as a user would. Errors are looked for in the outermost component,
 * questions and progress in the list itself. Clicks and closing take effect through the message
 * loop, so each is followed by a delivery before its result is checked.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "OrnBxFlowAlerts.h"
#include "bxjuce/widgets/BxAlertComponent.h"

namespace
{
    // Looks at direct children and returns the first match, so an alert placed deeper, or over
    // another component, counts as not found.
    bxjuce::BxAlertComponent* alertIn (juce::Component& c)
    {
        for (auto* child : c.getChildren())
            if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (child))
                return alert;
        return nullptr;
    }
}

TEST (BxFlowAlerts, FailuresCoverTheWindowAndQuestionsTheList)
{
    juce::Component window, panel, list;
    window.setSize (800, 600);
    panel.setBounds (0, 0, 800, 600);
    list.setBounds (100, 100, 300, 400);
    window.addAndMakeVisible (panel);
    panel.addAndMakeVisible (list);

    OrnBxFlowAlerts alerts (list);

    alerts.showError ("Error", "Could not save a file.");
    auto* error = alertIn (window);
    ASSERT_NE (error, nullptr) << "over the outermost component";
    EXPECT_EQ (error->getTitle(), "Error");
    EXPECT_EQ (error->getMessage(), "Could not save a file.");
    ASSERT_EQ (error->getNumButtons(), 1);
    EXPECT_EQ (error->getButton (0)->getButtonText(), "OK");
    error->getButton (0)->triggerClick();
    messageloop::deliverPending();

    std::vector<int> answers;
    alerts.ask ("Confirm overwrite", "Overwrite?", { "OK", "Cancel" }, [&] (int k) { answers.push_back (k); });
    auto* question = alertIn (list);
    ASSERT_NE (question, nullptr) << "over the list";
    ASSERT_EQ (question->getNumButtons(), 2);
    question->getButton (1)->triggerClick();
    messageloop::deliverPending();
    // Buttons are indexed from 0 but answered from 1, so getButton (1), the Cancel button, gives
    // 2.
    EXPECT_EQ (answers, std::vector<int> { 2 });

    int cancels = 0;
    auto progress = alerts.showProgress ("Export ZEL4400 tape", "Encoding tape audio...", [&] { ++cancels; });
    // The safe pointer turns null when the alert is deleted, so the check after close() can tell
    // without touching freed memory.
    juce::Component::SafePointer<bxjuce::BxAlertComponent> bar (alertIn (list));
    ASSERT_NE (bar.getComponent(), nullptr);
    EXPECT_TRUE (bar->hasProgress());
    progress->setProgress (0.5);
    EXPECT_DOUBLE_EQ (bar->getProgress(), 0.5);
    progress->close();
    messageloop::deliverPending();
    EXPECT_EQ (bar.getComponent(), nullptr);
    EXPECT_EQ (cancels, 0) << "closing is not cancelling";

    // Calls after the alert went do nothing.
    progress->setProgress (1.0);
    progress->close();

    alerts.showProgress ("Export ZEL4400 tape", "Encoding tape audio...", [&] { ++cancels; });
    alertIn (list)->getButton (0)->triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (cancels, 1);
    messageloop::deliverPending();
}
