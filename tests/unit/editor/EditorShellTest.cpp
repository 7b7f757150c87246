/*
 * Drives the plug-in's editor with real processors and a running message loop: which layout it
 * opens, how it scales it, what size it saves, how it changes views and which start-up notices it
 * shows. The layout tests build a ShellRig and reach the shown screen through
 * getActiveLayoutComponent, asking again after a switch because the earlier screen is replaced.
 * Size, layout and the chosen view are kept in the processor and so outlast an editor. The notice
 * tests prepare damaged or unreadable files first, since the processor meets them while it is
 * constructed.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "FakeHttpService.h"
#include "editor/ORNAudioProcessorEditor.h"
#include "editor/UpdateCheck.h"
#include "TemporaryRoot.h"
#include "FileFaults.h"
#include "Gallery.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "bxjuce/widgets/BxUiScale.h"
#include "playview/PlayComponent.h"
#include "editview/OrnMainLargeComponent.h"
#include "extin/OrnExtSrcCombo.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "screens/OrnMainMobilePTComponent.h"
#include "zel/ZelComponent.h"

namespace
{
/** A processor in a fresh data folder whose update check asks a stub on this machine. */
struct ShellRig
{
    // The members, the processor among them, are already built when this body runs. The address is
    // still in time, because the update check is started by the first editor.
    ShellRig()
    {
        service.setHandler ([] (const cloudtest::FakeHttpService::Request&)
        {
            return cloudtest::FakeHttpService::json (200, "{ \"latest\": { \"windows\": { \"version\": \"1.0.39\" } } }");
        });

        const auto settings = UpdateCheck::getSettingsFile();
        settings->setValue ("updateServiceAddress", service.baseUrl());
        settings->saveIfNeeded();
    }

    // The caller owns the editor. Messages posted while it was built are delivered before the
    // caller looks at it. The result is null if the processor made an editor of another type.
    std::unique_ptr<ORNAudioProcessorEditor> open()
    {
        std::unique_ptr<ORNAudioProcessorEditor> editor (dynamic_cast<ORNAudioProcessorEditor*> (processor.createEditor()));
        messageloop::deliverPending();
        return editor;
    }

    // The order matters: the fresh data folder must be in place before the processor is
    // constructed, and destruction runs the other way, so the processor goes before the service
    // and the folder.
    TemporaryRoot root;
    cloudtest::FakeHttpService service;
    ORNAudioProcessor processor;
};

// Reads the horizontal factor of the component's transform, which is 1 for a component without
// one.
float scaleOf (juce::Component& c)
{
    return c.getTransform().mat00;
}

// Searches depth first, the component itself included, and gives null when there is no panel below
// it.
ZelComponent* findPanel (juce::Component& c)
{
    if (auto* panel = dynamic_cast<ZelComponent*> (&c))
        return panel;

    for (auto* child : c.getChildren())
        if (auto* panel = findPanel (*child))
            return panel;

    return nullptr;
}

/** A left click at the middle of a child of the editor, through the editor's window. */
void clickOn (ORNAudioProcessorEditor& editor, juce::Component& target)
{
    // The conversion takes the layout's scaling into account, so the point is right at any editor
    // size.
    const auto at = editor.getLocalArea (&target, target.getLocalBounds()).getCentre().toFloat();
    auto* peer = editor.getPeer();
    // A failed assertion leaves only this function, not the test that called it. The peer exists
    // only once the editor is on the desktop.
    ASSERT_NE (peer, nullptr);

    // The first event has no button down and brings the pointer to the place; the next two press
    // and release the left button there.
    for (const auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
}

/** The desktop view that a state saved now brings back in a processor of its own. */
bool editViewInSavedState (ORNAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ORNAudioProcessor restored;
    // Starting from the opposite view makes the result tell something: it can match only if the
    // saved state carried the view and restoring applied it.
    restored.setEditViewSelected (! processor.isEditViewSelected());
    restored.setStateInformation (state.getData(), (int) state.getSize());
    return restored.isEditViewSelected();
}
} // namespace

TEST (EditorShell, OpensTheTouchScreenScaledToTheWindow)
{
    ShellRig rig;
    auto editor = rig.open();
    ASSERT_NE (editor, nullptr);

    auto* screen = editor->getActiveLayoutComponent();
    ASSERT_NE (screen, nullptr);

    // A desktop display gets the edit view, a smaller wide one the landscape screen, each at
    // most 1.5 times its design size.
    const int chosen = ORNAudioProcessorEditor::chooseLayoutForDisplay();
    // Where the display asks for any other layout, neither branch applies and only the scaling
    // below is checked. The limits are the design widths times 1.5: 1024 gives 1536 and 568 gives
    // 852.
    if (chosen == 0)
    {
        EXPECT_NE (dynamic_cast<OrnMainLargeComponent*> (screen), nullptr);
        EXPECT_EQ (editor->getLayoutType(), 0);
        EXPECT_LE (editor->getWidth(), 1536);
    }
    else if (chosen == 1)
    {
        EXPECT_NE (dynamic_cast<OrnMainMobileLSComponent*> (screen), nullptr);
        EXPECT_EQ (editor->getLayoutType(), 1);
        EXPECT_LE (editor->getWidth(), 852);
    }

    // Within the display, so that the next editor may take the size back.
    const float factor = screen->getWidth() > 600 ? 1.25f : 2.0f;
    // The design width tells the screens apart: the edit view grows from 1024 to 1280, the
    // landscape screen from 568 to 1136. The screen keeps its own size, and only its transform
    // follows the editor.
    editor->setSize ((int) ((float) screen->getWidth() * factor), (int) ((float) screen->getHeight() * factor));
    EXPECT_FLOAT_EQ (scaleOf (*screen), factor);
    EXPECT_EQ (rig.processor.getEditorWidth(), (int) ((float) screen->getWidth() * factor));
    EXPECT_EQ (rig.processor.getEditorLayout(), editor->getLayoutType());

    // The size and layout come back with the next editor.
    const int savedWidth = rig.processor.getEditorWidth();
    // The first editor is gone before the next one opens, so the size can come only from the
    // processor.
    editor.reset();
    auto again = rig.open();
    EXPECT_EQ (again->getWidth(), savedWidth);
}

TEST (EditorShell, SwitchesLayoutsAndKeepsTheAspect)
{
    ShellRig rig;
    auto editor = rig.open();

    editor->setLayout (2, true);
    auto* portrait = dynamic_cast<OrnMainMobilePTComponent*> (editor->getActiveLayoutComponent());
    ASSERT_NE (portrait, nullptr);
    EXPECT_EQ (editor->getLayoutType(), 2);
    // The tolerance leaves room for sides rounded to whole pixels.
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 320.0 / 568.0, 0.01);
    EXPECT_NEAR (scaleOf (*portrait), (float) editor->getWidth() / 320.0f, 1.0e-4f);

    // Asking for the layout already shown changes nothing.
    const auto size = editor->getBounds();
    editor->setLayout (2, true);
    // The same pointer shows that the screen was neither rebuilt nor replaced.
    EXPECT_EQ (editor->getActiveLayoutComponent(), portrait);
    EXPECT_EQ (editor->getBounds(), size);

    editor->setLayout (1, true);
    EXPECT_NE (dynamic_cast<OrnMainMobileLSComponent*> (editor->getActiveLayoutComponent()), nullptr);
}

TEST (EditorShell, TheExtSrcComboOfASectionEditorOpensTheShownScreensSelector)
{
    // The section editor is built before it joins its screen, so its combo must find the
    // screen through the editor that shows it.
    for (int layout : { 1, 2 })
    {
        SCOPED_TRACE (layout == 1 ? "landscape" : "portrait");
        ShellRig rig;
        // As a host opens it: the processor knows the editor it shows.
        std::unique_ptr<ORNAudioProcessorEditor> editor (dynamic_cast<ORNAudioProcessorEditor*> (rig.processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        messageloop::deliverPending();
        editor->setLayout (layout, true);
        auto* screen = dynamic_cast<OrnMobileEditorBase*> (editor->getActiveLayoutComponent());
        ASSERT_NE (screen, nullptr);

        screen->openSectionEditor (0);
        ASSERT_NE (screen->getSectionEditor(), nullptr);
        // Looks only at the direct children of the section editor and keeps the last match.
        OrnExtSrcCombo* combo = nullptr;
        for (auto* child : screen->getSectionEditor()->getChildren())
            if (auto* c = dynamic_cast<OrnExtSrcCombo*> (child))
                combo = c;
        ASSERT_NE (combo, nullptr);

        // Here showPopup opens the screen's own selector instead of the combo's menu, so the combo
        // itself must not report an active popup.
        combo->showPopup();
        EXPECT_TRUE (screen->isExtInSelectorOpen());
        EXPECT_FALSE (combo->isPopupActive());
        // A second press past the guard against double clicks closes it again.
        messageloop::runUntil ([] { return false; }, (int) OrnExtSrcCombo::clickGuardMs + 50);
        combo->showPopup();
        EXPECT_FALSE (screen->isExtInSelectorOpen());
    }
}

TEST (EditorShell, OnlyTheFirstEditorOfAProcessorAsksForUpdates)
{
    ShellRig rig;
    auto first = rig.open();
    // Both conditions are needed: right after opening, the check may not have begun yet, and
    // isChecking alone would end the wait before any request was made.
    messageloop::runUntil ([&] { return ! rig.processor.getUpdateCheck().isChecking() && rig.service.count() > 0; }, 10000);
    EXPECT_EQ (rig.service.count(), 1);

    first.reset();
    auto second = rig.open();
    // Gives a second request time to arrive, as the count would still be 1 right after opening in
    // any case.
    messageloop::runUntil ([] { return false; }, 300);
    EXPECT_EQ (rig.service.count(), 1);
}

TEST (EditorShell, TheDesktopPlayViewScalesWithItsAspectAndIsBuiltAfresh)
{
    ShellRig rig;
    rig.processor.setEditViewSelected (false);
    auto editor = rig.open();
    // Asks for the desktop layout outright, so the test does not depend on the display it runs on.
    editor->setLayout (0, true);

    auto* view = dynamic_cast<PlayComponent*> (editor->getActiveLayoutComponent());
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (editor->getLayoutType(), 0);
    EXPECT_EQ (rig.processor.getEditorLayout(), 0);
    EXPECT_FLOAT_EQ (bxjuce::getGlobalUiScale(), 1.5f);
    // The view stays at its design size whatever the editor's size; the transform alone scales it.
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (0, 0, 1024, 768));

    // The default size fits the display and never exceeds the design.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    if (area.getWidth() >= 1024 && area.getHeight() >= 768)
    {
        EXPECT_EQ (editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 1024, 768));
    }
    EXPECT_LE (editor->getWidth(), 1024);
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1024.0 / 768.0, 0.01);

    // Widening the window as a host does: the aspect brings the height along.
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1024.0 / 768.0);
    // The last flag marks the right edge as the one dragged, so the width leads and the height
    // follows: 2048 / (1024 / 768) = 1536.
    constrainer->setBoundsForComponent (editor.get(), editor->getBounds().withWidth (2048), false, false, false, true);
    EXPECT_EQ (editor->getBounds().getWidth(), 2048);
    EXPECT_EQ (editor->getBounds().getHeight(), 1536);
    EXPECT_FLOAT_EQ (scaleOf (*view), 2.0f);
    // At a scale of 2, a knob 32 wide in the design covers 64 in the editor.
    EXPECT_EQ (editor->getLocalArea (view, view->getKnob (8).getBounds()).getWidth(), 64);
    EXPECT_EQ (rig.processor.getEditorWidth(), 2048);

    // Away to the edit view and back: a new play view that shows the current values at once.
    editor->setEditViewFlag (true);
    EXPECT_TRUE (rig.processor.isEditViewSelected());
    EXPECT_EQ (dynamic_cast<PlayComponent*> (editor->getActiveLayoutComponent()), nullptr);

    // Changed while no play view exists, so knob 8 can show 55 only if the new view reads the
    // parameter as it is built. The host call takes a value from 0 to 1, hence the conversion.
    auto* reverbTime = dynamic_cast<juce::RangedAudioParameter*> (rig.processor.getParameters()[117]);
    reverbTime->setValueNotifyingHost (reverbTime->convertTo0to1 (55.0f));

    editor->setEditViewFlag (false);
    view = dynamic_cast<PlayComponent*> (editor->getActiveLayoutComponent());
    ASSERT_NE (view, nullptr);
    EXPECT_FALSE (rig.processor.isEditViewSelected());
    EXPECT_EQ ((int) view->getKnob (8).getValue(), 55);
    EXPECT_FLOAT_EQ (scaleOf (*view), 2.0f) << "the switch keeps the editor's size";
}

TEST (EditorShell, ASavedSizeTheDisplayCannotShowGivesWayToTheDefault)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // A display 3000 wide or more could show the widest saved size, and one below 1024 x 768 could
    // not show the default.
    if (area.getWidth() < 1024 || area.getHeight() < 768 || area.getWidth() >= 3000)
        GTEST_SKIP() << "the cases are for a desktop display between 1024 x 768 and 3000 wide";

    // The play view's default on such a display is its design size.
    struct Case { int width, height; juce::Rectangle<int> opened; };
    // A saved size counts only as a whole: 3000 x 600 is too wide though its height fits, and 800
    // x 0 is not repaired from its good side. Only 800 x 600 is taken as it stands.
    const Case cases[] = {
        { 3000, 3000, { 1024, 768 } },
        { 3000, 600, { 1024, 768 } },
        { -1, -1, { 1024, 768 } },
        { 0, 0, { 1024, 768 } },
        { 0, 600, { 1024, 768 } },
        { 800, 0, { 1024, 768 } },
        { 800, 600, { 800, 600 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " x " + std::to_string (c.height));
        ShellRig rig;
        rig.processor.setEditViewSelected (false);
        // Set before the editor is created, which reads it as it opens.
        rig.processor.setEditorState (c.width, c.height, 0);

        auto editor = rig.open();
        EXPECT_EQ (editor->getWidth(), c.opened.getWidth());
        EXPECT_EQ (editor->getHeight(), c.opened.getHeight());
        EXPECT_EQ (rig.processor.getEditorWidth(), c.opened.getWidth()) << "the size it opened at is the one saved";
    }
}

// A window of its own once opened as a 128 x 102 thumbnail of its layout: neither a saved
// thumbnail nor a tiny size its window is given brings that back. A host's window may still be
// dragged as small as its player likes.
TEST (EditorShell, AWindowOfItsOwnIsNeverAThumbnailOfItsLayout)
{
    // Here, design is the layout's unscaled size, and floored tells whether half of it is the
    // least the editor may take.
    struct Case
    {
        const char* what;
        juce::AudioProcessor::WrapperType wrapper;
        int layout;
        juce::Point<int> design;
        bool floored;
    };

    const Case cases[] = {
        { "standalone, landscape", juce::AudioProcessor::wrapperType_Standalone, 1, { 568, 320 }, true },
        { "standalone, portrait", juce::AudioProcessor::wrapperType_Standalone, 2, { 320, 568 }, true },
        { "plug-in, landscape", juce::AudioProcessor::wrapperType_VST3, 1, { 568, 320 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The type applies to processors constructed from here on, so it is set just before the
        // rig and put back right after, or later processors would take it over.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        ShellRig rig;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        // A quarter of each side lies clearly below the floor of one half: for 568 x 320 the
        // thumbnail is 142 x 80 and the floor 284 x 160.
        const int thumbWidth = c.design.x / 4, thumbHeight = c.design.y / 4;
        rig.processor.setEditorState (thumbWidth, thumbHeight, c.layout);

        auto editor = rig.open();
        ASSERT_EQ (editor->getLayoutType(), c.layout);

        if (c.floored)
        {
            EXPECT_GE (editor->getWidth(), c.design.x / 2);
            EXPECT_GE (editor->getHeight(), c.design.y / 2);

            // The first checks cover the saved size, this one a size given to an editor already
            // open. Both must end at the floor or above, and so must the size the processor keeps.
            editor->setBoundsConstrained ({ 0, 0, thumbWidth, thumbHeight });
            EXPECT_GE (editor->getWidth(), c.design.x / 2) << "a tiny size given by the window";
            EXPECT_GE (editor->getHeight(), c.design.y / 2);
            EXPECT_GE (rig.processor.getEditorWidth(), c.design.x / 2) << "the size saved";
        }
        else
        {
            // In a host's window the saved 142 x 80 comes back unchanged.
            EXPECT_EQ (editor->getWidth(), thumbWidth);
            EXPECT_EQ (editor->getHeight(), thumbHeight);
        }
    }
}

TEST (EditorShell, ThePanelLogoAndTheEditViewsSwitchAreaChangeViewsByClicks)
{
    ShellRig rig;
    rig.processor.setEditViewSelected (false);
    rig.processor.setEditorState (800, 600, 0);
    auto editor = rig.open();
    // Away from the real pointer, whose crossings would reset the buttons of the test's clicks.
    editor->setTopLeftPosition (juce::Desktop::getMousePosition() + juce::Point<int> (40, 40));
    // Puts the editor in a window of its own, which gives it the peer that clickOn sends its
    // events through.
    editor->addToDesktop (0);
    editor->setVisible (true);
    messageloop::runUntil ([] { return false; }, 50);

    auto* view = dynamic_cast<PlayComponent*> (editor->getActiveLayoutComponent());
    ASSERT_NE (view, nullptr);
    auto* panel = findPanel (*view);
    ASSERT_NE (panel, nullptr);

    clickOn (*editor, panel->getLogoButton());
    // The switch is waited for, as it need not be complete when the click returns. From here on
    // view and panel belong to the replaced layout and are not used again.
    ASSERT_TRUE (messageloop::runUntil ([&] { return dynamic_cast<OrnMainLargeComponent*> (editor->getActiveLayoutComponent()) != nullptr; }, 2000));
    EXPECT_TRUE (rig.processor.isEditViewSelected());
    // The choice must also be in the state a host would save, not just in the running processor.
    EXPECT_TRUE (editViewInSavedState (rig.processor));
    EXPECT_EQ (editor->getBounds().getWidth(), 800) << "the switch keeps the editor's size";
    EXPECT_EQ (editor->getBounds().getHeight(), 600);

    auto* editView = dynamic_cast<OrnMainLargeComponent*> (editor->getActiveLayoutComponent());
    auto* viewSwitch = editView->findRole (OrnMainLargeComponent::Role::viewSwitch);
    ASSERT_NE (viewSwitch, nullptr);

    // The way back uses the switch area of the edit view, found by its role.
    clickOn (*editor, *viewSwitch);
    ASSERT_TRUE (messageloop::runUntil ([&] { return dynamic_cast<PlayComponent*> (editor->getActiveLayoutComponent()) != nullptr; }, 2000));
    EXPECT_FALSE (rig.processor.isEditViewSelected());
    EXPECT_FALSE (editViewInSavedState (rig.processor));
    EXPECT_EQ (editor->getBounds().getWidth(), 800);
    // The play view fills the kept width of 800 at 800 / 1024, about 0.78 of its design size.
    EXPECT_FLOAT_EQ (scaleOf (*editor->getActiveLayoutComponent()), 800.0f / 1024.0f);

    editor->removeFromDesktop();
}

namespace
{
// Searches depth first, the component itself included; null means that no alert is on show in this
// editor.
bxjuce::BxAlertComponent* findAlert (juce::Component& c)
{
    if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (&c))
        return alert;

    for (auto* child : c.getChildren())
        if (auto* alert = findAlert (*child))
            return alert;

    return nullptr;
}
}

// A user bank found cut short is told once, in the first editor that the player sees: not in
// one a host made and never showed, and not again in the next.
TEST (EditorShell, ADamagedUserBankIsToldOnceInTheFirstEditorOnScreen)
{
    TemporaryRoot root;
    const auto bankFile = OrnDataFolder::get().getChildFile ("UserPresets.ork8kbank");
    {
        // Constructed and destroyed at once, only to leave a complete bank file in the fresh data
        // folder.
        ORNAudioProcessor first;
    }
    juce::MemoryBlock bank;
    ASSERT_TRUE (bankFile.loadFileAsData (bank));
    // The 1366 bytes that remain end after the tenth program, which is the number the alert must
    // name below.
    bank.setSize (16 + 10 * 135);
    ASSERT_TRUE (bankFile.replaceWithData (bank.getData(), bank.getSize()));

    ORNAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> unseen (processor.createEditor());
    // Waits through three of the presenter's checks. This editor never came on screen, so the
    // notice must still be waiting for the next one.
    messageloop::runUntil ([] { return false; }, 3 * OrnStartupNoticePresenter::checkIntervalMs);
    EXPECT_EQ (findAlert (*unseen), nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> shown (processor.createEditor());
    shown->addToDesktop (0);
    shown->setVisible (true);
    messageloop::runUntil ([] { return false; }, 3 * OrnStartupNoticePresenter::checkIntervalMs);

    auto* alert = findAlert (*shown);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "User Bank Damaged");
    EXPECT_TRUE (alert->getMessage().contains ("first 10 programs")) << alert->getMessage();
    EXPECT_TRUE (alert->getMessage().contains ("UserPresets.ork8kbank.damaged")) << alert->getMessage();
    EXPECT_TRUE (OrnDataFolder::get().getChildFile ("UserPresets.ork8kbank.damaged").existsAsFile());

    // Now the first editor comes on screen as well, but the processor's notice has been told and
    // must not appear again.
    unseen->addToDesktop (0);
    unseen->setVisible (true);
    messageloop::runUntil ([] { return false; }, 3 * OrnStartupNoticePresenter::checkIntervalMs);
    EXPECT_EQ (findAlert (*unseen), nullptr);
}

// The notices of files that could not be read or written, in each layout's alert, as the
// player meets them in the first editor on screen: into the gallery, to be looked at.
TEST (EditorShell, StartupNoticesOfUnreadableAndUnsavedFilesInTheGallery)
{
    enum class Fault { unreadableBank, writeBackFailing, keptCopyOnAFullDisk, unreadableBankAndFavourites, unreadableSettings, noDataFolder };
    // The titles are those of the expected alerts in their order, with a bar between them.
    struct Case { const char* name; Fault fault; const char* titles; };
    const Case cases[] = {
        { "bank-unreadable", Fault::unreadableBank, "User Bank Not Read" },
        { "bank-cut-write-back-failing", Fault::writeBackFailing, "User Bank Damaged" },
        { "bank-from-kept-copy-write-back-failing", Fault::keptCopyOnAFullDisk, "User Bank Damaged" },
        { "settings-unreadable", Fault::unreadableSettings, "Settings Not Read" },
        { "bank-and-favourites-unreadable", Fault::unreadableBankAndFavourites, "Favourites Not Read|User Bank Not Read" },
        { "data-folder-missing", Fault::noDataFolder, "Data Folder Missing" },
    };

    for (const auto& c : cases)
    {
        for (int layout : { 0, 1, 2 })
        {
            SCOPED_TRACE (juce::String (c.name) + " " + juce::String (layout));
            TemporaryRoot root;
            const auto data = root.get().getChildFile ("BELMORAX").getChildFile ("ORK8810");
            const auto bankFile = data.getChildFile ("UserPresets.ork8kbank");
            const auto favourites = data.getChildFile ("SoundFontFavorites.json");

            // A plain file under the outer folder's name keeps the data folder from being created.
            // In the other cases a first processor is run briefly to leave its files there.
            if (c.fault == Fault::noDataFolder)
            {
                ASSERT_TRUE (root.get().getChildFile ("BELMORAX").replaceWithText ("in the way"));
            }
            else
            {
                ORNAudioProcessor first;
            }

            if (c.fault == Fault::writeBackFailing || c.fault == Fault::keptCopyOnAFullDisk)
            {
                juce::MemoryBlock bank;
                ASSERT_TRUE (bankFile.loadFileAsData (bank));
                bank.setSize (16 + 40 * 135);
                // One case cuts the bank itself. The other puts the cut data in the kept copy and
                // deletes the bank below, so the processor finds only the copy.
                const auto cut = c.fault == Fault::writeBackFailing ? bankFile : bankFile.getSiblingFile ("UserPresets.ork8kbank.damaged");
                ASSERT_TRUE (cut.replaceWithData (bank.getData(), bank.getSize()));

                if (cut != bankFile)
                {
                    ASSERT_TRUE (bankFile.deleteFile());
                }
            }

            const auto settingsFile = data.getChildFile ("SystemSettings.xml");

            if (c.fault == Fault::unreadableSettings)
            {
                ASSERT_TRUE (settingsFile.replaceWithText ("<OrnSettings/>"));
            }

            if (c.fault == Fault::unreadableBankAndFavourites)
            {
                ASSERT_TRUE (favourites.replaceWithText ("{\"version\": 1, \"favorites\": []}"));
            }

            // Declared outside the block and constructed inside it: the processor starts under the
            // fault but lives on after it.
            std::optional<ORNAudioProcessor> processor;
            {
                // Both faults end with this block, so the pictures saved later are not subject to
                // them. They are set up only after the test's own files have been written.
                std::optional<filefaults::ScopedUnreadableFile> unreadable;
                std::optional<filefaults::ScopedFileSizeLimit> fullDisk;

                if (c.fault == Fault::unreadableBank)
                    unreadable.emplace (bankFile);

                if (c.fault == Fault::unreadableSettings)
                    unreadable.emplace (settingsFile);

                if (c.fault == Fault::unreadableBankAndFavourites)
                    unreadable.emplace (juce::Array<juce::File> { bankFile, favourites });

                if (unreadable.has_value())
                {
                    // Without this check the case could run on a file that can still be read and
                    // prove nothing.
                    ASSERT_TRUE (unreadable->holds());
                }

                if (c.fault == Fault::writeBackFailing || c.fault == Fault::keptCopyOnAFullDisk)
                    fullDisk.emplace (12000);

                processor.emplace();
            }

            // Marked before the editor is created, so that the first-run tutorials do not come up
            // together with the notices.
            for (const auto* seen : { "first-run", "first-run_ls", "first-run_pt" })
                processor->addSeenTutorial (seen);

            // With -1 for both sides there is no saved size, and the layout opens at its default.
            processor->setEditorState (-1, -1, layout);
            std::unique_ptr<juce::AudioProcessorEditor> shown (processor->createEditor());
            shown->addToDesktop (0);
            shown->setVisible (true);
            const auto layoutName = juce::StringArray { "desktop", "landscape", "portrait" }[layout];

            // Each notice in an alert of its own, the next once the player has closed one.
            juce::StringArray titles;

            const auto expected = juce::StringArray::fromTokens (c.titles, "|", {});

            for (int n = 0; n < expected.size(); ++n)
            {
                // An alert that is closing is still among the editor's children, so it must not be
                // taken for the next notice.
                ASSERT_TRUE (messageloop::runUntil ([&shown] { auto* a = findAlert (*shown); return a != nullptr && ! a->isClosing(); },
                                                    3 * OrnStartupNoticePresenter::checkIntervalMs));

                // Its text laid out and painted, as the player first sees it.
                messageloop::runUntil ([] { return false; }, 100);
                auto* alert = findAlert (*shown);
                titles.add (alert->getTitle());
                gallery::save (*shown, "notices", juce::String (c.name) + "-" + juce::String (n + 1) + "-" + layoutName);
                // The wait for the alert to go keeps the next round from finding this one again.
                // The pointer is not used after the dismissal.
                alert->dismiss (1);
                messageloop::runUntil ([&shown] { return findAlert (*shown) == nullptr; }, 1000);
            }

            EXPECT_EQ (titles, expected);
            // Leaves the presenter two more checks in which a surplus notice would show.
            messageloop::runUntil ([] { return false; }, 2 * OrnStartupNoticePresenter::checkIntervalMs);
            EXPECT_EQ (findAlert (*shown), nullptr) << "nothing more to tell";

            if (c.fault == Fault::unreadableBank)
            {
                // What a refused save says, in the alert that the lists and flows show.
                const auto refused = processor->getUserBank().save();
                ASSERT_TRUE (refused.failed());
                auto* alert = new bxjuce::BxAlertComponent (shown.get(), "Error", refused.getErrorMessage(), { "OK" }, false, nullptr);
                messageloop::runUntil ([] { return false; }, 100);
                gallery::save (*shown, "notices", "bank-save-refused-" + layoutName);
                alert->dismiss (1);
                // The alert has to be gone before the editor and processor of this round are
                // destroyed.
                messageloop::runUntil ([&shown] { return findAlert (*shown) == nullptr; }, 1000);
            }
        }
    }
}
