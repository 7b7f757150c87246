/*
 * Opens and closes the settings page and the program list through the view's own calls, checking
 * by dynamic type which class was built and that closing leaves a null pointer.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "TemporaryRoot.h"
#include "editview/OrnMainLargeComponent.h"
#include "lists/OrnProgramListLarge.h"
#include "settings/ORNSettingsComponent.h"

// The desktop view opens the desktop's own settings page and program list over its whole area.
TEST (EditViewPages, SettingsAndProgramListAreTheDesktopOnes)
{
    // Declared ahead of the processor, so the temporary root is in place when the processor is
    // built and outlives it.
    TemporaryRoot root;
    ORNAudioProcessor processor;
    processor.addSeenTutorial ("first-run");
    processor.addSeenTutorial ("ftue");
    OrnMainLargeComponent view (processor);
    messageloop::deliverPending();

    view.showSettings (true);
    EXPECT_NE (dynamic_cast<ORNSettingsComponent*> (view.getSettingsComponent()), nullptr);
    ASSERT_NE (view.getSettingsComponent(), nullptr);
    EXPECT_EQ (view.getSettingsComponent()->getBounds(), view.getLocalBounds());
    view.showSettings (false);
    EXPECT_EQ (view.getSettingsComponent(), nullptr);

    // Reading and writing must both bring up the same list class.
    for (bool write : { false, true })
    {
        view.showProgramList (true, write);
        EXPECT_NE (dynamic_cast<OrnProgramListLarge*> (view.getProgramList()), nullptr) << write;
        view.showProgramList (false, write);
        EXPECT_EQ (view.getProgramList(), nullptr);
    }
}
