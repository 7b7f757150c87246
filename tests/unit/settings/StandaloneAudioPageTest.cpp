/*
 * Checks the audio page that the settings open inside JUCE's standalone program: how it finds its
 * buffer size box, where it sits and how it opens and closes. The tests that need the standalone
 * program create a StandalonePluginHolder, switch its device manager to the Quiet device and only
 * then build the landscape screen on the holder's processor. The settings shell opens the page,
 * but the screen is its parent, so it covers the shell until its close button or a change of place
 * removes it. Clicks are posted messages, so the queue is delivered before results are read.
 */
#include <gtest/gtest.h>

#include "QuietAudioDevice.h"
#include "SettingsTestSupport.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "settings/ORNSettingsComponent.h"
#include "settings/OrnRaspiAudioSettingsLSComponent.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

using namespace settingstest;
using Slot = OrnSettingsComponentBase::Slot;

namespace
{
void click (juce::Button& b)
{
    b.triggerClick();
    messageloop::deliverPending();
}
} // namespace

TEST (StandaloneAudioPage, FindBufferSizeControlFollowsAttachedLabelsDepthFirst)
{
    juce::Component root, branch;
    juce::Label unattached ({}, "Buffer of nothing"), attached ({}, "AUDIO BUFFER SIZE:"), other ({}, "Sample rate:");
    juce::ComboBox deep, target, rateBox;
    // target and rateBox are never added to the tree, so target can be reached only through the
    // label attached to it.
    other.attachToComponent (&rateBox, true);
    attached.attachToComponent (&target, true);

    // Children are added in search order: a label of another kind, the unattached match with a box
    // below it, then the branch whose label leads to the target one level down.
    root.addChildComponent (other);
    root.addChildComponent (unattached);
    unattached.addChildComponent (deep);   // an unattached match does not stop the search
    root.addChildComponent (branch);
    branch.addChildComponent (attached);

    EXPECT_EQ (OrnRaspiAudioSettingsLSComponent::findBufferSizeControl (&root), &target);
    EXPECT_EQ (OrnRaspiAudioSettingsLSComponent::findBufferSizeControl (&other), nullptr);
    EXPECT_EQ (OrnRaspiAudioSettingsLSComponent::findBufferSizeControl (nullptr), nullptr);

    // Outside the standalone program the page is its close button alone.
    OrnRaspiAudioSettingsLSComponent page;
    EXPECT_EQ (page.getNumChildComponents(), 1);
    EXPECT_EQ (page.getCloseButton().getBounds(), juce::Rectangle<int> (16, 16, 32, 32));
    EXPECT_EQ (page.findBufferSizeControl(), nullptr);
}

TEST (StandaloneAudioPage, TheStandaloneProgramOpensItFromTheSettingsWithItsBufferSizeRow)
{
    TemporaryRoot root;
    // Passing true makes the holder own the properties, so the test never deletes them and may
    // read them only while the holder lives.
    auto* properties = new juce::PropertySet();
    juce::StandalonePluginHolder holder (properties, true);
    holder.deviceManager.addAudioDeviceType (std::make_unique<testaudio::QuietDeviceType>());
    holder.deviceManager.setCurrentAudioDeviceType ("Quiet", true);
    ASSERT_NE (holder.deviceManager.getCurrentAudioDevice(), nullptr);

    auto& processor = dynamic_cast<ORNAudioProcessor&> (*holder.processor);

    // No first-run tutorial: its steps would decide when the audio page may open.
    for (const char* seen : { "first-run_ls", "ftue_ls" })
        processor.addSeenTutorial (seen);
    {
        // The inner scope destroys the screen and the desktop page before the saved state is read
        // and before the holder takes its processor down.
        OrnMainMobileLSComponent screen (processor);
        messageloop::deliverPending();
        screen.showSettings (true);
        auto* shell = dynamic_cast<OrnSettingsComponentBase*> (screen.getSettingsComponent());
        ASSERT_NE (shell, nullptr);

        click (*shell->get<juce::Button> (Slot::audioTab));

        auto* page = shell->getStandaloneAudioPage();
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (page->getParentComponent(), &screen);
        EXPECT_EQ (page->getBounds(), screen.getLocalBounds());
        ASSERT_NE (page->getDeviceSelector(), nullptr);
        // The selector fits its own height to its rows; it spans the page from the top left.
        EXPECT_EQ (page->getDeviceSelector()->getBounds().withHeight (page->getHeight()), page->getLocalBounds());
        EXPECT_EQ (page->getCloseButton().getBounds(), juce::Rectangle<int> (16, 16, 32, 32));
        EXPECT_EQ (screen.getCurrentPlace(), "audio");
        EXPECT_EQ (shell->get<juce::Label> (Slot::titleLabel)->getText(), "AUDIO");

        auto* bufferSize = dynamic_cast<juce::ComboBox*> (page->findBufferSizeControl());
        ASSERT_NE (bufferSize, nullptr);
        EXPECT_TRUE (bufferSize->getText().contains ("256"));
        // The box is converted to the screen's coordinates and grown by 4 pixels on the left and
        // right and 2 above and below, so a 100 by 20 box gives a highlight of 108 by 24.
        EXPECT_EQ (screen.getTargetHighlightBounds ("buffer-size"),
                   screen.getLocalArea (bufferSize, bufferSize->getLocalBounds()).expanded (4, 2));
        saveToGallery (screen, "standalone-audio");

        click (page->getCloseButton());
        messageloop::deliverPending();
        EXPECT_EQ (shell->getStandaloneAudioPage(), nullptr);
        EXPECT_EQ (screen.getCurrentPlace(), "settings");
        EXPECT_TRUE (screen.getTargetHighlightBounds ("buffer-size").isEmpty());
        EXPECT_EQ (shell->get<juce::Label> (Slot::titleLabel)->getText(), "MIDI") << "the heading of the page on show again";
        saveToGallery (screen, "standalone-audio-closed");

        // The tutorial's places open and close the same page.
        screen.goToPlace ("audio");
        EXPECT_EQ (screen.getCurrentPlace(), "audio");
        screen.goToPlace ("main");
        EXPECT_EQ (screen.getCurrentPlace(), "main");
        // The place name alone would not show a page left behind, so the screen's children are
        // looked through as well.
        for (auto* child : screen.getChildren())
            EXPECT_EQ (dynamic_cast<OrnRaspiAudioSettingsLSComponent*> (child), nullptr);

        // The desktop page's button leads to the same page in the standalone program.
        ORNSettingsComponent desktop (processor);
        // The desktop page goes onto the screen first because the audio page it opens is expected
        // as a child of the screen, not of the desktop page.
        screen.addAndMakeVisible (desktop);
        auto* button = desktop.get<juce::Button> (Slot::audioDeviceButton);
        ASSERT_TRUE (button->isEnabled());
        click (*button);
        ASSERT_NE (desktop.getStandaloneAudioPage(), nullptr);
        EXPECT_EQ (desktop.getStandaloneAudioPage()->getParentComponent(), &screen);
        EXPECT_NE (desktop.getStandaloneAudioPage()->findBufferSizeControl(), nullptr);
    }

    // Closing the settings saved the standalone state.
    EXPECT_TRUE (properties->containsKey ("filterState"));
}

TEST (StandaloneAudioPage, TheLitTabIsThatOfThePageOnShowBeforeAndAfterTheAudioPage)
{
    TemporaryRoot root;
    auto* properties = new juce::PropertySet();
    juce::StandalonePluginHolder holder (properties, true);
    holder.deviceManager.addAudioDeviceType (std::make_unique<testaudio::QuietDeviceType>());
    holder.deviceManager.setCurrentAudioDeviceType ("Quiet", true);
    auto& processor = dynamic_cast<ORNAudioProcessor&> (*holder.processor);

    for (const char* seen : { "first-run_ls", "ftue_ls" })
        processor.addSeenTutorial (seen);

    OrnMainMobileLSComponent screen (processor);
    // Puts the screen on the desktop so that it has a peer, the window through which clickOn sends
    // its events.
    screen.addToDesktop (0);
    screen.setVisible (true);
    messageloop::deliverPending();
    screen.showSettings (true);
    auto* shell = dynamic_cast<OrnSettingsComponentBase*> (screen.getSettingsComponent());
    ASSERT_NE (shell, nullptr);
    ASSERT_NE (screen.getPeer(), nullptr);

    // The player's pointer through the window, as the X display delivers a click: a move there,
    // the press, the release.
    const auto clickOn = [&] (juce::Component& target)
    {
        // The peer expects positions within its window, and the screen is the top component there,
        // so the target's centre is converted to the screen's coordinates.
        const auto at = screen.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        for (const auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            screen.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                                juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
            // Delivered after each of the three events, so that the target has reacted to the move
            // before the press and to the press before the release.
            messageloop::deliverPending();
        }
    };

    const Slot tabs[] = { Slot::midiTab, Slot::audioTab, Slot::tuningTab, Slot::uiTab, Slot::resetTab, Slot::testTab };
    // Lit tabs are joined, so two at once read "MIDI,AUDIO" and fail a comparison with one name.
    // CLOUD is not in the list because the landscape shell does not show it.
    const auto litTabs = [&]
    {
        juce::StringArray lit;
        for (auto tab : tabs)
            if (auto* b = shell->get<juce::Button> (tab); b->getToggleState())
                lit.add (b->getButtonText());
        return lit.joinIntoString (",");
    };
    const auto tabColourAt = [&] (Slot tab)
    {
        auto* b = shell->get<juce::Button> (tab);
        // The colour comes from a picture of the whole screen at a point 8 pixels into the tab's
        // corner, so the toggle state alone is not enough: the tab has to be drawn lit.
        const auto picture = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
        return picture.getPixelAt (screen.getLocalPoint (b, juce::Point<int> (8, 8)).x,
                                   screen.getLocalPoint (b, juce::Point<int> (8, 8)).y);
    };

    EXPECT_EQ (litTabs(), "MIDI") << "the page the settings open with";
    // Both references have to be taken now, while MIDI is lit and TUNING is not; the loop changes
    // that.
    const auto litColour = tabColourAt (Slot::midiTab), unlitColour = tabColourAt (Slot::tuningTab);
    EXPECT_NE (litColour, unlitColour);

    struct Case { Slot tab; const char* heading; };
    // MIDI is on show at the start and comes last here, so each click on one of these tabs really
    // changes the page.
    const Case cases[] = { { Slot::tuningTab, "TUNING" }, { Slot::uiTab, "UI" }, { Slot::testTab, "TEST" },
                           { Slot::resetTab, "RESET" }, { Slot::midiTab, "MIDI" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.heading);
        clickOn (*shell->get<juce::Button> (c.tab));
        EXPECT_EQ (shell->get<juce::Label> (Slot::titleLabel)->getText(), c.heading);
        EXPECT_EQ (litTabs(), shell->get<juce::Button> (c.tab)->getButtonText());

        // The audio page covers the shell; closed again, the page and the tab that were on show
        // before are on show again, and the AUDIO tab is dark.
        clickOn (*shell->get<juce::Button> (Slot::audioTab));
        ASSERT_NE (shell->getStandaloneAudioPage(), nullptr);
        EXPECT_EQ (litTabs(), "AUDIO");

        clickOn (shell->getStandaloneAudioPage()->getCloseButton());
        ASSERT_EQ (shell->getStandaloneAudioPage(), nullptr);
        EXPECT_EQ (shell->get<juce::Label> (Slot::titleLabel)->getText(), c.heading);
        EXPECT_EQ (litTabs(), shell->get<juce::Button> (c.tab)->getButtonText());
        EXPECT_EQ (tabColourAt (c.tab), litColour);
        EXPECT_EQ (tabColourAt (Slot::audioTab), unlitColour);
    }

    clickOn (*shell->get<juce::Button> (Slot::uiTab));
    saveToGallery (screen, "settings-tabs-ui");
}
