/*
 * Checks the wide settings page twice: once for what it shows right after construction, once for
 * what its buttons write to the engine. Both tests build the page on the processor of a fresh Rig
 * and reach its controls by Slot, so they don't depend on child order. The button test clicks,
 * lets the message queue run, then reads the setting back through the rig.
 */
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "settings/ORNSettingsComponent.h"

using namespace settingstest;
using Slot = OrnSettingsComponentBase::Slot;

TEST (DesktopSettingsPage, ShowsThreeColumnsWithoutTheHiddenControls)
{
    Rig rig;
    ORNSettingsComponent page (rig.processor);
    // Counts hidden children as well, so adding or dropping a control changes this number even
    // when nothing visible changes.
    EXPECT_EQ (page.getNumChildComponents(), 78);
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 1024, 768));

    juce::StringArray texts;
    collectVisibleTexts (page, texts);
    for (const char* shown : { "AUDIO DEVICE SETTINGS...", "VIB DEPTH", "VERTICAL", "ROTARY", "KNOB MODE", "USER INTERFACE",
                               "ALL PROGRAMS", "SAVE LOCATION", "BREATH RESPONSE", "MEDIUM" })
        EXPECT_TRUE (texts.contains (shown)) << shown;
    for (const char* hidden : { "UI MODE", "SIZE", "SIGNOUT", "TEST", "FILTER=1 APF FREQ", "FILTER=2 BPF GAIN", "VIB RETURN SPEED",
                                "VIB SMOOTHING TIME", "ORK8810M REMOTE", "DEVICE", "SEND ALL PROGRAMS", "RECEIVE ALL PROGRAMS",
                                "BLUETOOTH MIDI SETTINGS...", "This is only available in standalone app." })
        EXPECT_FALSE (texts.contains (hidden)) << hidden;

    // These controls must still exist, since getSlot is dereferenced here; the page hides them
    // instead of leaving them out.
    for (auto s : { Slot::apfFreqSlider, Slot::bpfBandSlider, Slot::vibReturnSlider, Slot::vibSmoothingSlider,
                    Slot::uiModeCombo, Slot::uiSizeCombo, Slot::remoteDeviceCombo })
        EXPECT_FALSE (page.getSlot (s)->isVisible()) << (int) s;

    // In the plug-in the host owns the audio device.
    EXPECT_TRUE (page.getSlot (Slot::audioDeviceButton)->isVisible());
    EXPECT_FALSE (page.getSlot (Slot::audioDeviceButton)->isEnabled());
    EXPECT_FALSE (page.getSlot (Slot::signOutButton)->isEnabled());

    // Sample points are in page units and scaled to image pixels: x 360 is read at pixel 720 for
    // scale 2, so both passes look at the same spot.
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, scale);
        for (int x : { 360, 680 })
            EXPECT_EQ (image.getPixelAt ((int) ((float) x * scale), (int) (400 * scale)).getARGB(), 0xffffffffu) << x;
        EXPECT_EQ (image.getPixelAt ((int) (20 * scale), (int) (760 * scale)).getARGB(), 0xff323e44u);
    }
    saveToGallery (page, "desktop");
}

TEST (DesktopSettingsPage, ItsButtonsDriveTheSameSettingsAsTheTouchPages)
{
    Rig rig;
    ORNSettingsComponent page (rig.processor);

    struct Case { Slot button; int setting; float value; };
    const Case cases[] = {
        { Slot::accuracyHighButton, OrnEngine::oversampling, 1.0f }, { Slot::accuracyMaxButton, OrnEngine::oversampling, 2.0f },
        { Slot::knobLinearButton, OrnEngine::knobMode, 1.0f }, { Slot::knobRotaryButton, OrnEngine::knobMode, 0.0f },
        { Slot::smoothingZelButton, OrnEngine::breathSmoothingType, 2.0f }, { Slot::bypassDelayToggle, OrnEngine::bypassDelay, 1.0f },
    };

    for (const auto& c : cases)
    {
        // triggerClick only posts the click, so the setting keeps its old value until the queue is
        // delivered.
        page.get<juce::Button> (c.button)->triggerClick();
        messageloop::deliverPending();
        EXPECT_EQ (rig.setting (c.setting), c.value) << (int) c.button;
    }

    // Two accuracy buttons were clicked above, and the later click must have switched the earlier
    // one off.
    int onAccuracy = 0;
    for (auto s : { Slot::accuracyMediumButton, Slot::accuracyHighButton, Slot::accuracyMaxButton })
        onAccuracy += page.get<juce::Button> (s)->getToggleState() ? 1 : 0;
    EXPECT_EQ (onAccuracy, 1);

    // The close button asks the page's own callback when it has one.
    int closes = 0;
    page.onClose = [&closes] { ++closes; };
    page.get<juce::Button> (Slot::closeButton)->triggerClick();
    messageloop::deliverPending();
    EXPECT_EQ (closes, 1);
}
