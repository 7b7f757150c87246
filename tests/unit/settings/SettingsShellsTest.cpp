/*
 * Drives the portrait and landscape settings shells through their tab buttons and checks which
 * tabs, pages and texts come up. Most tests build a shell straight on the processor of a Rig; one
 * opens it from the landscape main screen, since closing and the place name belong to the screen.
 * A click reaches a button through the message loop, so the click helper pumps the queue before a
 * test looks at the page. Reduced mode must be set before the tabs are read, because it decides
 * between the TEST and the MISC tab.
 */
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "screens/OrnMainMobilePTComponent.h"
#include "settings/OrnMobileLSSettingsComponent.h"
#include "settings/OrnMobileMidiSettingsComponent.h"
#include "settings/OrnMobilePTSettingsComponent.h"
#include "settings/OrnMobileTestSettingsComponent.h"
#include "settings/OrnMobileTuningSettingsComponent.h"

using namespace settingstest;
using Slot = OrnSettingsComponentBase::Slot;

namespace
{
// Goes through the slots in the order of this list, not by position on screen, so the result can
// be compared as one string. A shell without a slot gives null there and the tab is left out. The
// cast is used unchecked: a tab slot has to hold a button.
juce::StringArray visibleTabs (OrnSettingsComponentBase& shell)
{
    juce::StringArray tabs;
    for (auto s : { Slot::midiTab, Slot::audioTab, Slot::tuningTab, Slot::uiTab, Slot::resetTab, Slot::cloudTab, Slot::miscTab, Slot::testTab })
        if (auto* tab = shell.getSlot (s); tab != nullptr && tab->isVisible())
            tabs.add (dynamic_cast<juce::Button*> (tab)->getButtonText());
    return tabs;
}

void click (OrnSettingsComponentBase& shell, Slot s)
{
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with the
    // page it had.
    auto* button = shell.get<juce::Button> (s);
    ASSERT_NE (button, nullptr);
    button->triggerClick();
    messageloop::deliverPending();
}

template <typename Screen>
OrnSettingsComponentBase* openSettings (Screen& screen)
{
    // The settings component is asked for after showSettings, which puts it up. The cast gives
    // null for no component as well as for one of another type.
    screen.showSettings (true);
    return dynamic_cast<OrnSettingsComponentBase*> (screen.getSettingsComponent());
}
} // namespace

TEST (SettingsShells, TabSetsOfBothShellsInEitherMode)
{
    Rig rig;
    struct Case { bool portrait; bool reduced; const char* tabs; };
    const Case cases[] = {
        { false, false, "MIDI AUDIO TUNING UI RESET TEST" },
        { false, true,  "MIDI AUDIO TUNING UI RESET MISC" },
        { true,  false, "MIDI AUDIO TUNING UI RESET CLOUD TEST" },
        { true,  true,  "MIDI AUDIO TUNING UI RESET CLOUD MISC" },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<OrnSettingsComponentBase> shell;
        if (c.portrait) shell = std::make_unique<OrnMobilePTSettingsComponent> (rig.processor);
        else            shell = std::make_unique<OrnMobileLSSettingsComponent> (rig.processor);

        shell->setReducedMode (c.reduced);
        EXPECT_EQ (visibleTabs (*shell).joinIntoString (" "), c.tabs) << c.portrait << c.reduced;
        EXPECT_NE (dynamic_cast<OrnMobileMidiSettingsComponent*> (shell->getCurrentPage()), nullptr);
        EXPECT_EQ (shell->getCurrentPageKey(), "midi");
        EXPECT_EQ (shell->getWidth(), c.portrait ? 320 : 568);
        // In portrait the page starts 96 pixels down at the left edge. In landscape it starts at x
        // = 248, which leaves 568 - 248 = 320 pixels, as much as the portrait shell is wide.
        EXPECT_EQ (shell->getCurrentPage()->getPosition(), c.portrait ? juce::Point<int> (0, 96) : juce::Point<int> (248, 0));
    }
}

TEST (SettingsShells, PageSwitchingKeepsTheKeyAndTheScreenClosesThroughX)
{
    Rig rig;
    for (const char* seen : { "first-run_ls", "ftue_ls" })   // no first-run tutorial to steer the tabs
        rig.processor.addSeenTutorial (seen);
    auto screen = std::make_unique<OrnMainMobileLSComponent> (rig.processor);
    messageloop::deliverPending();

    auto* shell = openSettings (*screen);
    ASSERT_NE (shell, nullptr);
    EXPECT_EQ (shell->getBounds(), screen->getLocalBounds());
    EXPECT_EQ (screen->getCurrentPlace(), "settings");

    auto* midiPage = shell->getCurrentPage();
    click (*shell, Slot::midiTab);
    EXPECT_EQ (shell->getCurrentPage(), midiPage);   // the same page is kept

    click (*shell, Slot::tuningTab);
    EXPECT_NE (dynamic_cast<OrnMobileTuningSettingsComponent*> (shell->getCurrentPage()), nullptr);
    EXPECT_EQ (shell->getCurrentPageKey(), "tuning");
    EXPECT_EQ (shell->get<juce::Label> (Slot::titleLabel)->getText(), "TUNING");

    click (*shell, Slot::testTab);
    EXPECT_NE (dynamic_cast<OrnMobileTestSettingsComponent*> (shell->getCurrentPage()), nullptr);
    EXPECT_EQ (shell->getCurrentPageKey(), "tuning");   // TEST has no key

    // The plug-in's AUDIO tab shows its empty page, keyed "audio".
    click (*shell, Slot::audioTab);
    EXPECT_EQ (shell->getCurrentPageKey(), "audio");
    EXPECT_EQ (shell->getCurrentPage()->getNumChildComponents(), 1);
    EXPECT_EQ (shell->getStandaloneAudioPage(), nullptr);

    // Removed first, so that finding the file again below proves that closing wrote it.
    ORNAudioProcessor::getSystemSettingsFile().deleteFile();
    click (*shell, Slot::closeButton);
    // The screen no longer has a settings component, so the shell pointer must not be used from
    // here on.
    EXPECT_EQ (screen->getSettingsComponent(), nullptr);
    EXPECT_EQ (screen->getCurrentPlace(), "main");
    EXPECT_TRUE (ORNAudioProcessor::getSystemSettingsFile().existsAsFile());
}

TEST (SettingsShells, NoPageShowsWhatTheProductKeepsHidden)
{
    Rig rig;
    // StringArray::contains compares whole strings and their case, so "SIZE" is found only as a
    // text of its own, not inside a longer one.
    const juce::StringArray forbidden { "UI MODE", "UI SIZE", "SIZE", "SIGNOUT", "VIB RETURN SPEED", "VIB SMOOTHING TIME",
                                        "ORK8810M REMOTE", "DEVICE", "SEND ALL PROGRAMS", "RECEIVE ALL PROGRAMS",
                                        "OPEN BLUETOOTH MIDI SETTINGS...", "BLUETOOTH MIDI SETTINGS...", "Do not use remote device" };
    const Slot hiddenControls[] = { Slot::apfFreqSlider, Slot::apfResoSlider, Slot::apfGainSlider, Slot::bpfFreqSlider,
                                    Slot::bpfBandSlider, Slot::bpfGainSlider, Slot::vibReturnSlider, Slot::vibSmoothingSlider,
                                    Slot::uiModeCombo, Slot::uiSizeCombo, Slot::remoteDeviceCombo, Slot::testHeadingLabel };
    const Slot tabs[] = { Slot::midiTab, Slot::audioTab, Slot::tuningTab, Slot::uiTab, Slot::resetTab, Slot::cloudTab, Slot::testTab, Slot::miscTab };

    for (bool portrait : { false, true })
    {
        for (bool reduced : { false, true })
        {
            std::unique_ptr<OrnSettingsComponentBase> shell;
            if (portrait) shell = std::make_unique<OrnMobilePTSettingsComponent> (rig.processor);
            else          shell = std::make_unique<OrnMobileLSSettingsComponent> (rig.processor);
            shell->setReducedMode (reduced);

            for (auto tab : tabs)
            {
                auto* button = shell->get<juce::Button> (tab);
                // Skips a tab that this shell or mode does not show: TEST in reduced mode, MISC in
                // full mode, CLOUD in landscape.
                if (button == nullptr || ! button->isVisible())
                    continue;

                click (*shell, tab);
                auto* page = dynamic_cast<OrnSettingsComponentBase*> (shell->getCurrentPage());
                ASSERT_NE (page, nullptr);

                juce::StringArray texts;
                collectVisibleTexts (*shell, texts);
                // Without this, a collection that came back empty would pass all the checks for
                // forbidden texts.
                EXPECT_TRUE (texts.contains ("MIDI")) << "the tabs are seen";
                for (const auto& text : forbidden)
                    EXPECT_FALSE (texts.contains (text)) << text << " on " << button->getButtonText() << (portrait ? " PT" : " LS");

                // A slot the page does not have counts as hidden; one it has must be invisible
                // itself, whatever its parents are.
                for (auto s : hiddenControls)
                    if (auto* c = page->getSlot (s))
                    {
                        EXPECT_FALSE (c->isVisible()) << (int) s << " on " << button->getButtonText();
                    }
            }
        }
    }
}

TEST (SettingsShells, GalleryOfEveryPage)
{
    Rig rig;
    const std::pair<Slot, const char*> tabs[] = { { Slot::midiTab, "midi" }, { Slot::audioTab, "audio" }, { Slot::tuningTab, "tuning" },
                                                  { Slot::uiTab, "ui" }, { Slot::resetTab, "reset" }, { Slot::cloudTab, "cloud" },
                                                  { Slot::testTab, "test" }, { Slot::miscTab, "misc" } };

    for (bool portrait : { false, true })
    {
        std::unique_ptr<OrnSettingsComponentBase> shell;
        if (portrait) shell = std::make_unique<OrnMobilePTSettingsComponent> (rig.processor);
        else          shell = std::make_unique<OrnMobileLSSettingsComponent> (rig.processor);

        for (const auto& [tab, name] : tabs)
        {
            // Set anew for each tab because the shell is shared: MISC shows in reduced mode only,
            // while TEST needs full mode.
            shell->setReducedMode (tab == Slot::miscTab);
            auto* button = shell->get<juce::Button> (tab);
            if (button == nullptr)
                continue;

            click (*shell, tab);
            messageloop::runUntil ([] { return false; }, 150);   // let the click's flash fade
            const auto image = shell->createComponentSnapshot (shell->getLocalBounds(), true, 1.0f);
            // The point lies near the lower right corner, 320 - 300 = 20 pixels from the right
            // edge in portrait and 568 - 560 = 8 in landscape. Every page is expected to show the
            // same opaque colour there.
            EXPECT_EQ (image.getPixelAt (portrait ? 300 : 560, portrait ? 560 : 310).getARGB(), 0xff323e44u) << name;
            saveToGallery (*shell, juce::String (portrait ? "pt-" : "ls-") + name);
        }
    }
}
