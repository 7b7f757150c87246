/*
 * Drives the separate touch settings pages against a real processor and checks that controls,
 * engine settings and queued MIDI agree. A control change made with a synchronous notification
 * stores the setting and queues an NRPN echo, which a processed block applies back to the engine.
 * Changes that arrive by MIDI travel the other way and reach the control later, on the message
 * thread. Clicks and alerts are posted, so the tests deliver pending messages before they look at
 * the result. Queued MIDI is emptied before a step whose output is checked, because leftovers
 * would be counted with it.
 */
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "OrnFlowAlerts.h"
#include "OrnCore.h"
#include "OrnSoundFontLibrary.h"
#include "settings/OrnMobileIcloudSettingsComponent.h"
#include "settings/OrnMobileMidiSettingsComponent.h"
#include "settings/OrnMobileRemoteSettingsComponent.h"
#include "settings/OrnMobileResetSettingsComponent.h"
#include "settings/OrnMobileTestSettingsComponent.h"
#include "settings/OrnMobileTuningSettingsComponent.h"
#include "settings/OrnMobileUISettingsComponent.h"

#include <future>
#include <thread>

using namespace settingstest;
using Slot = OrnSettingsComponentBase::Slot;

namespace
{
// Rebuilds the 14-bit value from a controller list. Controllers 99 and 98 select the parameter, 6
// and 38 carry the high and low seven bits. For 12605 that is 98 and 61, since 98 * 128 + 61 =
// 12605.
int nrpnValue (const std::vector<std::pair<int, int>>& ccs, int expectedIndex)
{
    // Keeps the last value per controller, so the order within the list isn't checked. A
    // controller that didn't arrive reads as 0.
    std::map<int, int> last;
    for (const auto& [cc, v] : ccs)
        last[cc] = v;

    EXPECT_EQ (last[99], 126);
    EXPECT_EQ (last[98], expectedIndex);
    return last[6] * 128 + last[38];
}
} // namespace

TEST (SettingsPages, TuningStoresTheValueBeforeQueueingItsEcho)
{
    Rig rig;
    OrnMobileTuningSettingsComponent page (rig.processor);
    auto* a4 = page.get<juce::Slider> (Slot::tuningSlider);
    ASSERT_NE (a4, nullptr);
    // Empties the queue so that the four controllers counted below come from the slider move
    // alone.
    rig.processor.takeQueuedMidi();

    // The synchronous notification runs the handler before setValue returns, so no messages need
    // delivering here.
    a4->setValue (441.3, juce::sendNotificationSync);

    EXPECT_EQ (rig.setting (OrnEngine::tuning), 441.3f);
    const auto ccs = rig.queuedControllers();
    ASSERT_EQ (ccs.size(), 4u);
    // Tuning travels in tenths of a hertz with 8192 added, so 441.3 becomes 4413 + 8192 = 12605.
    EXPECT_EQ (nrpnValue (ccs, 1), 4413 + 8192);
}

TEST (SettingsPages, EveryTenthOfAHertzSurvivesItsOwnEcho)
{
    Rig rig;
    OrnMobileTuningSettingsComponent page (rig.processor);
    auto* a4 = page.get<juce::Slider> (Slot::tuningSlider);
    ASSERT_NE (a4, nullptr);

    // Counts in whole tenths from 435.0 to 445.0. Adding 0.1 repeatedly would gather rounding
    // error and spoil the exact comparison below.
    for (int tenths = 4350; tenths <= 4450; ++tenths)
    {
        const double hz = tenths / 10.0;
        a4->setValue (hz, juce::sendNotificationSync);
        rig.processOneBlock();   // the audio thread applies the queued NRPN back to the engine
        // Gives the page a chance to take in what the block applied, so the slider is read after
        // the round trip and not just after setValue.
        messageloop::runUntil ([] { return false; }, 0);

        EXPECT_EQ (rig.setting (OrnEngine::tuning), (float) hz) << hz;
        EXPECT_NEAR (a4->getValue(), hz, 1e-9) << hz;
    }
}

TEST (SettingsPages, ControllerCombosListEveryControllerAndAftertouch)
{
    Rig rig;
    OrnMobileMidiSettingsComponent page (rig.processor);
    auto* breath = page.get<juce::ComboBox> (Slot::breathCcCombo);
    ASSERT_NE (breath, nullptr);

    // Controllers 0 to 95 take the first 96 entries and aftertouch takes index 96, so an item's
    // index is also the value stored for it.
    ASSERT_EQ (breath->getNumItems(), 97);
    const std::pair<int, const char*> items[] = { { 0, "00:BANK" }, { 2, "02:BREATH" }, { 3, "03" }, { 95, "95:PHASER" }, { 96, "AFT TOUCH" } };
    for (const auto& [index, text] : items)
        EXPECT_EQ (breath->getItemText (index), text);

    EXPECT_EQ (breath->getSelectedItemIndex(), 2);
    rig.processor.takeQueuedMidi();

    breath->setSelectedItemIndex (96, juce::sendNotificationSync);

    EXPECT_EQ (rig.setting (OrnEngine::breathController), 96.0f);
    // The choice has to reach the running module as well as the stored setting.
    auto* core = dynamic_cast<OrnCore*> (rig.processor.getEngine().getModule (0));
    EXPECT_EQ (core->getBreathController(), 96);
    // This setting is carried in whole units: 96 + 8192 = 8288, sent as 64 in the high part and 96
    // in the low part.
    EXPECT_EQ (nrpnValue (rig.queuedControllers(), 2), 96 + 8192);
}

TEST (SettingsPages, AnNrpnFromTheAudioThreadMovesTheSliderLaterWithoutEchoOrWaiting)
{
    Rig rig;
    OrnMobileTuningSettingsComponent page (rig.processor);
    auto* a4 = page.get<juce::Slider> (Slot::tuningSlider);
    ASSERT_NE (a4, nullptr);
    rig.processor.takeQueuedMidi();

    // Counts change notifications, to tell a silent slider update from one that acts like a user's
    // move.
    int moves = 0;
    a4->onValueChange = [&moves] { ++moves; };

    juce::MidiBuffer nrpn;
    const int carried = 4420 + 8192;
    // The parameter number comes before the data, and events at the same sample position keep the
    // order they were added in. 4420 + 8192 = 12612 splits into low part 68 and high part 98.
    const int ccs[][2] = { { 98, 1 }, { 99, 126 }, { 38, carried & 127 }, { 6, carried >> 7 } };
    for (const auto& cc : ccs)
        nrpn.addEvent (juce::MidiMessage::controllerEvent (1, cc[0], cc[1]), 0);

    // The message thread (this one) stays busy while the audio thread runs its block: the block
    // must finish without it.
    auto block = std::async (std::launch::async, [&rig, nrpn] { rig.processOneBlock (nrpn); });
    ASSERT_EQ (block.wait_for (std::chrono::seconds (5)), std::future_status::ready);

    // The engine has the new tuning as soon as the block ends, while the slider still shows the
    // old 440 because this thread hasn't handled its messages yet.
    EXPECT_EQ (rig.setting (OrnEngine::tuning), 442.0f);
    EXPECT_NEAR (a4->getValue(), 440.0, 1e-9);

    // Two seconds is the upper limit for the slider to catch up, not a fixed delay.
    EXPECT_TRUE (messageloop::runUntil ([a4] { return std::abs (a4->getValue() - 442.0) < 1e-6; }, 2000));
    EXPECT_EQ (moves, 0);   // moved without a change notification, so no handler ran
    // An echo here would send the received change straight back out.
    EXPECT_TRUE (rig.processor.takeQueuedMidi().isEmpty());
}

TEST (SettingsPages, SmoothingTypeDimsTheTimeSliderOnlyForZel)
{
    Rig rig;
    OrnMobileTuningSettingsComponent page (rig.processor);
    auto* time = page.getSlot (Slot::smoothingTimeSlider);

    // Starting with type 2 dims the slider first, so the next case also proves that it is enabled
    // and opaque again.
    const std::pair<Slot, int> cases[] = { { Slot::smoothingZelButton, 2 }, { Slot::smoothingLpfButton, 0 }, { Slot::smoothingLinearButton, 1 } };
    for (const auto& [slot, type] : cases)
    {
        page.get<juce::Button> (slot)->triggerClick();
        messageloop::deliverPending();

        EXPECT_EQ (rig.setting (OrnEngine::breathSmoothingType), (float) type);
        EXPECT_EQ (time->isEnabled(), type != 2);
        EXPECT_EQ (time->getAlpha(), type == 2 ? 0.4f : 1.0f);
        // The three buttons must act as one group, with just the clicked one lit.
        for (const auto& [other, otherType] : cases)
            EXPECT_EQ (page.get<juce::Button> (other)->getToggleState(), otherType == type);
    }
}

TEST (SettingsPages, AccuracyButtonsSetTheOversamplingOfTheClickedButton)
{
    Rig rig;
    OrnMobileRemoteSettingsComponent page (rig.processor);
    // The repeated Max entry clicks a button that is already lit: it must stay lit and keep the
    // value 2, not toggle off.
    const std::pair<Slot, int> cases[] = { { Slot::accuracyHighButton, 1 }, { Slot::accuracyMaxButton, 2 },
                                           { Slot::accuracyMaxButton, 2 }, { Slot::accuracyMediumButton, 0 } };
    for (const auto& [slot, n] : cases)
    {
        page.get<juce::Button> (slot)->triggerClick();
        messageloop::deliverPending();
        EXPECT_EQ (rig.setting (OrnEngine::oversampling), (float) n);
        EXPECT_TRUE (page.get<juce::Button> (slot)->getToggleState());
    }
}

TEST (SettingsPages, ResetsGiveTheDefaultsAfterYes)
{
    Rig rig;
    auto& engine = rig.processor.getEngine();
    // Sets six settings to values that differ from their defaults, so a reset that skips one shows
    // up. The edit lock is held for the writes and released on return, before the button is
    // clicked.
    auto prime = [&engine]
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.setSystemSetting (OrnEngine::tuning, 442.0f);
        engine.setSystemSetting (OrnEngine::transpose, 5.0f);
        engine.setSystemSetting (OrnEngine::breathController, 7.0f);
        engine.setSystemSetting (OrnEngine::glideController, 8.0f);
        engine.setSystemSetting (OrnEngine::vibratoController, 9.0f);
        engine.setSystemSetting (OrnEngine::receiveProgramChange, 0.0f);
    };

    OrnMobileResetSettingsComponent page (rig.processor);

    // Answer 2 declines and answer 1 accepts. The accepted rows differ in scope: the settings
    // reset brings tuning back to 440 and transpose to 0, while the MIDI reset leaves them at 442
    // and 5 and restores just the controllers and program change reception.
    struct Case { Slot button; int answer; float tuning, transpose, breath, glide, vibrato, receive; };
    const Case cases[] = {
        { Slot::resetSettingsButton, 2, 442.0f, 5.0f, 7.0f, 8.0f, 9.0f, 0.0f },
        { Slot::resetSettingsButton, 1, 440.0f, 0.0f, 2.0f, 5.0f, 1.0f, 1.0f },
        { Slot::resetMidiButton,     2, 442.0f, 5.0f, 7.0f, 8.0f, 9.0f, 0.0f },
        { Slot::resetMidiButton,     1, 442.0f, 5.0f, 2.0f, 5.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        // Each row primes again, because an accepted reset leaves the defaults behind and the next
        // row would then prove nothing.
        prime();
        rig.processor.takeQueuedMidi();
        page.get<juce::Button> (c.button)->triggerClick();
        // The question opens when the click is delivered; answering before that would find no
        // alert.
        messageloop::deliverPending();
        ASSERT_TRUE (answer (page, c.answer));

        const float expected[] = { c.tuning, c.transpose, c.breath, c.glide, c.vibrato, c.receive };
        const int indices[] = { OrnEngine::tuning, OrnEngine::transpose, OrnEngine::breathController,
                                OrnEngine::glideController, OrnEngine::vibratoController, OrnEngine::receiveProgramChange };
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (rig.setting (indices[k]), expected[k]) << "setting " << indices[k] << " answer " << c.answer;

        EXPECT_TRUE (rig.processor.takeQueuedMidi().isEmpty());   // resets send nothing
    }
}

TEST (SettingsPages, AllProgramsNeedsTwoYesAndDropsTheUsersSoundFontChoices)
{
    Rig rig;
    auto& engine = rig.processor.getEngine();
    auto* library = rig.processor.getSoundFontLibrary();
    // Read before any edit, so it can serve as the expected name after the restore.
    const auto factoryName = engine.getProgramName (3);

    auto edit = [&]
    {
        {
            // The inner scope releases the edit lock before the library is changed.
            const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
            engine.setProgramName (3, "MINE");
        }
        library->setAssignment (3, "Mine.sf2", 4);
    };

    OrnMobileResetSettingsComponent page (rig.processor);
    auto* button = page.get<juce::Button> (Slot::resetProgramsButton);

    // The first list declines the first question, the second accepts it and declines the next one.
    // Both must leave the name and the assignment as edited.
    for (const auto& answers : { std::vector<int> { 2 }, std::vector<int> { 1, 2 } })
    {
        edit();
        button->triggerClick();
        messageloop::deliverPending();
        for (int a : answers)
            ASSERT_TRUE (answer (page, a));
        EXPECT_EQ (findAlert (page), nullptr);
        EXPECT_EQ (engine.getProgramName (3), "MINE");
        EXPECT_EQ (library->getAssignment (3).file, "Mine.sf2");
    }

    // The edits of the last declined round are still in place, so this accepted round has
    // something to restore.
    button->triggerClick();
    messageloop::deliverPending();
    ASSERT_NE (findAlert (page), nullptr);
    EXPECT_EQ (findAlert (page)->getMessage(), "Are you ok to restore all factory preset programs?");
    ASSERT_TRUE (answer (page, 1));
    ASSERT_NE (findAlert (page), nullptr);
    EXPECT_EQ (findAlert (page)->getTitle(), "CONFIRMATION");
    EXPECT_EQ (findAlert (page)->getMessage(), "ARE YOU REALLY OK TO RESTORE ALL FACTORY PRESET PROGRAMS?");
    ASSERT_TRUE (answer (page, 1));

    EXPECT_EQ (engine.getProgramName (3), factoryName);
    EXPECT_TRUE (library->getAssignment (3).file.isEmpty());

    // The restored bank is what the next start loads.
    ORNAudioProcessor restarted;
    // A second processor starts from what was stored, so this fails if the restore changed nothing
    // but memory.
    EXPECT_EQ (restarted.getEngine().getProgramName (3), factoryName);
    EXPECT_TRUE (restarted.getSoundFontLibrary()->getAssignment (3).file.isEmpty());
}

// While a tutorial plays its own program the bank is protected: the reset is refused after its
// two questions, as WRITE is, and the programs stay.
TEST (SettingsPages, AllProgramsIsRefusedWhileTheTutorialProtectsTheBank)
{
    Rig rig;
    auto& engine = rig.processor.getEngine();
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.setProgramName (3, "MINE");
    }
    // Copies the bytes, since the pointer leads to the engine's own bank and would show later
    // changes too.
    const std::vector<uint8_t> bankBefore (engine.getBankData(), engine.getBankData() + OrnEngine::bankSize);
    // Taking the snapshot is what puts the processor into the protected state for this test.
    rig.processor.saveEditBufferSnapshot (0);

    OrnMobileResetSettingsComponent page (rig.processor);
    page.get<juce::Button> (Slot::resetProgramsButton)->triggerClick();
    messageloop::deliverPending();
    ASSERT_TRUE (answer (page, 1));
    ASSERT_TRUE (answer (page, 1));

    // Both questions have been answered with yes, so an alert that is still open is the refusal.
    ASSERT_NE (findAlert (page), nullptr);
    EXPECT_EQ (findAlert (page)->getTitle(), OrnFlowAlerts::protectedTitle);
    EXPECT_EQ (std::vector<uint8_t> (engine.getBankData(), engine.getBankData() + OrnEngine::bankSize), bankBefore);
    rig.processor.restoreEditBufferSnapshot();
    // Checked again after the snapshot is restored, so that leaving the protected state doesn't
    // lose the edited name either.
    EXPECT_EQ (engine.getProgramName (3), "MINE");
}

TEST (SettingsPages, SaveLocationOffersOnlyLocalAndShowsTheSavedOne)
{
    for (int location : { 0, 1, 3 })
    {
        Rig rig;
        rig.processor.setStorageLocation (location);
        // Built after the location is set, so the combo has to pick up the saved choice during
        // construction.
        OrnMobileIcloudSettingsComponent page (rig.processor);
        auto* combo = page.get<juce::ComboBox> (Slot::saveLocationCombo);
        ASSERT_NE (combo, nullptr);

        ASSERT_EQ (combo->getNumItems(), 4);
        const char* const names[] = { "Local", "iCloud", "Google Drive", "OneDrive" };
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (combo->getItemText (i), names[i]);
            // isItemEnabled takes an item ID, and IDs here start at 1 while indices start at 0.
            // Index 0, Local, has ID 1 and is the one item that can be picked.
            EXPECT_EQ (combo->isItemEnabled (i + 1), i == 0);
        }
        // A disabled item can still be the selected one, so a saved location of 3 is shown
        // although it can't be chosen anew.
        EXPECT_EQ (combo->getSelectedItemIndex(), location);
        EXPECT_FALSE (page.getSlot (Slot::signOutButton)->isVisible());
    }
}

TEST (SettingsPages, LocalIsAlwaysReachableAndACopyFromAMissingCloudIsSkippedWithItsReason)
{
    // "iCloud" saved by a machine that had the folder; this platform has none.
    Rig rig;
    // Must be written before the next processor is constructed, since that one reads its location
    // from the file.
    ASSERT_TRUE (ORNAudioProcessor::getSystemSettingsFile().replaceWithText (
        "<OrnSettings><IcloudSyncEnabled>1</IcloudSyncEnabled><PresetSaveLocation>iCloud</PresetSaveLocation></OrnSettings>"));
    ORNAudioProcessor processor;
    ASSERT_EQ (processor.getStorageLocation(), 1);
    ASSERT_FALSE (OrnSoundFontLibrary::isCloudFolderAvailable());

    OrnMobileIcloudSettingsComponent page (processor);
    auto* combo = page.get<juce::ComboBox> (Slot::saveLocationCombo);
    ASSERT_EQ (combo->getSelectedItemIndex(), 1);
    combo->setSelectedItemIndex (0, juce::sendNotificationSync);

    // The switch to Local takes effect even though there is nothing to copy from; a missing source
    // must not hold the user on the old location.
    EXPECT_EQ (processor.getStorageLocation(), 0);
    EXPECT_FALSE (processor.isIcloudSyncEnabled());
    EXPECT_EQ (combo->getSelectedItemIndex(), 0);
    EXPECT_TRUE (combo->isEnabled());
    EXPECT_FALSE (page.isStorageCopyRunning());

    auto* said = findAlert (page);
    ASSERT_NE (said, nullptr);
    EXPECT_EQ (said->getTitle(), OrnSettingsComponentBase::copySkippedTitle);
    EXPECT_EQ (said->getMessage(), OrnSoundFontLibrary::sourceUnavailableMessage);
    // One button, because the alert reports a fact and asks nothing.
    EXPECT_EQ (said->getNumButtons(), 1);
    gallery::save (page, "settings", "cloud-copy-skipped");
    ASSERT_TRUE (answer (page, 1));
    EXPECT_EQ (findAlert (page), nullptr) << "said once";

    // The next start finds Local.
    const auto text = ORNAudioProcessor::getSystemSettingsFile().loadFileAsString();
    // Location and sync flag are separate entries in the file, and both have to change for the
    // next start to agree with this one.
    EXPECT_TRUE (text.contains ("<PresetSaveLocation>Local</PresetSaveLocation>")) << text;
    EXPECT_TRUE (text.contains ("<IcloudSyncEnabled>0</IcloudSyncEnabled>")) << text;
    ORNAudioProcessor restarted;
    EXPECT_EQ (restarted.getStorageLocation(), 0);

    // From Local, choosing Local again only stores it, and says nothing.
    combo->setSelectedItemIndex (1, juce::dontSendNotification);
    // The silent move to index 1 changes the combo but not the stored location. Without it,
    // selecting index 0 again would be no change and the combo would send no notification.
    combo->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (processor.getStorageLocation(), 0);
    EXPECT_EQ (findAlert (page), nullptr);
}

TEST (SettingsPages, TestAndVibratoSlidersStepByWhatTheirEchoCarries)
{
    Rig rig;
    OrnMobileTestSettingsComponent test (rig.processor);
    OrnMobileUISettingsComponent ui (rig.processor);

    // Holds the page by reference because components can't be copied, which lets one table cover
    // both pages.
    struct Case { OrnSettingsComponentBase& page; Slot slot; int setting; double value; };
    const Case cases[] = {
        { test, Slot::apfFreqSlider, 9, 0.613 }, { test, Slot::apfGainSlider, 11, -29.9 },
        { test, Slot::bpfBandSlider, 13, 2.7 }, { test, Slot::bpfGainSlider, 14, -0.3 },
        { ui, Slot::vibReturnSlider, 21, 0.7 }, { ui, Slot::vibSmoothingSlider, 22, 133.0 },
    };

    for (const auto& c : cases)
    {
        auto* slider = c.page.get<juce::Slider> (c.slot);
        ASSERT_NE (slider, nullptr);
        const auto scale = (double) OrnEngine::getSystemSettingScale (c.setting);
        // One slider step must move the carried whole number by at least 1, or neighbouring
        // positions would share an echo. A value carried in tenths has scale 10 and so needs an
        // interval of 0.1 or more. The small allowance absorbs floating-point rounding.
        EXPECT_GE (slider->getInterval() * scale, 1.0 - 1e-9) << c.setting;

        slider->setValue (c.value, juce::sendNotificationSync);
        // Applies the queued echo, so the value compared next has been through the carried whole
        // number and back.
        rig.processOneBlock();
        EXPECT_NEAR (rig.setting (c.setting), c.value, 1e-6) << c.setting;
    }
}
