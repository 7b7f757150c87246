#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "bxjuce/widgets/BxAlertComponent.h"

namespace
{
using AlertPtr = juce::Component::SafePointer<bxjuce::BxAlertComponent>;
} // namespace

TEST (AlertComponent, PressingTheKthButtonClosesAndAnswersK)
{
    for (int k = 1; k <= 3; ++k)
    {
        SCOPED_TRACE (k);
        juce::Component parent;
        parent.setSize (800, 600);
        std::vector<int> answers;

        AlertPtr alert (new bxjuce::BxAlertComponent (&parent, "Title", "Message", { "One", "Two", "Three" }, 0,
                                                      [&] (int result) { answers.push_back (result); }));
        ASSERT_NE (alert.getComponent(), nullptr);
        EXPECT_EQ (alert->getParentComponent(), &parent);
        EXPECT_EQ (alert->getBounds(), parent.getLocalBounds());
        ASSERT_EQ (alert->getNumButtons(), 3);
        EXPECT_FALSE (alert->hasProgress());

        alert->getButton (k - 1)->onClick();
        EXPECT_EQ (answers, std::vector<int> { k });
        EXPECT_EQ (parent.getNumChildComponents(), 0);

        messageloop::deliverPending();
        EXPECT_EQ (alert.getComponent(), nullptr);
        EXPECT_EQ (answers.size(), 1u);
    }
}

TEST (AlertComponent, CloseAsyncClosesOnceWithoutAnswering)
{
    juce::Component parent;
    parent.setSize (400, 300);
    int calls = 0;

    AlertPtr alert (bxjuce::showCancelAlert (&parent, "Sending", "Please wait", [&] (int) { ++calls; }, 0.25));
    ASSERT_NE (alert.getComponent(), nullptr);
    EXPECT_TRUE (alert->hasProgress());
    EXPECT_DOUBLE_EQ (alert->getProgress(), 0.25);
    ASSERT_EQ (alert->getNumButtons(), 1);
    EXPECT_EQ (alert->getButton (0)->getButtonText(), "Cancel");

    alert->setProgress (0.75);
    EXPECT_DOUBLE_EQ (alert->getProgress(), 0.75);

    alert->closeAsync();
    alert->closeAsync();
    // A late press between the request and its delivery must not answer either.
    alert->getButton (0)->onClick();
    EXPECT_NE (alert.getComponent(), nullptr);

    messageloop::deliverPending();
    EXPECT_EQ (alert.getComponent(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    EXPECT_EQ (calls, 0);
}

TEST (AlertComponent, MessageAlertHasOneOkButtonAndNoProgress)
{
    juce::Component parent;
    parent.setSize (400, 300);

    AlertPtr alert (bxjuce::showMessageAlert (&parent, "Error", "The file could not be read."));
    ASSERT_NE (alert.getComponent(), nullptr);
    ASSERT_EQ (alert->getNumButtons(), 1);
    EXPECT_EQ (alert->getButton (0)->getButtonText(), "OK");
    EXPECT_FALSE (alert->hasProgress());

    alert->setProgress (0.5);
    EXPECT_DOUBLE_EQ (alert->getProgress(), 0.0);

    // No callback was given: pressing OK only closes.
    alert->getButton (0)->onClick();
    messageloop::deliverPending();
    EXPECT_EQ (alert.getComponent(), nullptr);
}

TEST (AlertComponent, GoesAwayWithItsParent)
{
    int calls = 0;
    AlertPtr alert;
    {
        juce::Component parent;
        parent.setSize (400, 300);
        alert = bxjuce::showMessageAlert (&parent, "Title", "Message", [&] (int) { ++calls; });
    }
    messageloop::deliverPending();
    EXPECT_EQ (alert.getComponent(), nullptr);
    EXPECT_EQ (calls, 0);
}
