/*
 * Opens and closes the play view's full-size program list and settings pages through clicks,
 * direct calls and stored close requests, and checks which page is open, in front and focused. A
 * close request takes effect only when the message loop runs, so the tests call deliverPending
 * between a request and the check of its result. PagesRig puts a view on the desktop and feeds
 * mouse events to its window. The test of switching views builds a whole editor instead, since a
 * switch replaces the view, and the last test saves pictures.
 */
#include <gtest/gtest.h>

#include "FindButton.h"
#include "Gallery.h"
#include "FakeHttpService.h"
#include "MessageLoop.h"
#include "ORNAudioProcessor.h"
#include "TemporaryRoot.h"
#include "editor/ORNAudioProcessorEditor.h"
#include "editor/UpdateCheck.h"
#include "lists/OrnProgramListLarge.h"
#include "playview/PlayComponent.h"
#include "settings/ORNSettingsComponent.h"
#include "zel/ZelComponent.h"
#include "zel/ZelComponentRuntime.h"
#include "ZelPanelLayout.h"

namespace
{
using Slot = OrnSettingsComponentBase::Slot;

/** The play view with the product's panel, on the desktop, bound to a processor in a fresh data
    folder; the mouse goes through the window's peer as a user's would. */
struct PagesRig
{
    PagesRig()
    {
        view = std::make_unique<PlayComponent>();
        view->attachProcessor (processor, createPlayPanel (processor));
        // Away from the real pointer, whose crossings would reset the buttons of the test's input.
        view->setTopLeftPosition (juce::Desktop::getMousePosition() + juce::Point<int> (40, 40));
        // Creates the window peer that mouse() sends its events to, so no input can be sent before
        // this.
        view->addToDesktop (0);
        view->setVisible (true);
        // The condition is false throughout, so this simply runs the message loop for 50 ms and
        // lets what the setup posted arrive before a test sends input.
        messageloop::runUntil ([] { return false; }, 50);
    }

    // Follows the chain of first children down from the view's panel and looks at no siblings. It
    // throws rather than returning null, so callers can use the reference unchecked.
    ZelComponent& panel()
    {
        for (auto* c = (juce::Component*) view->getPanel(); c != nullptr; c = c->getChildComponent (0))
            if (auto* zel = dynamic_cast<ZelComponent*> (c))
                return *zel;

        throw std::logic_error ("the play view's panel holds no ZEL panel");
    }

    /** A press and release without movement at a point of the view. */
    void click (juce::Point<int> position)
    {
        const auto at = position.toFloat();
        // The event without buttons brings the pointer over the target before the press. The last
        // one, also without buttons, is the release.
        mouse (at, {});
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
    }

    // Converts the target's centre to the view's coordinates first, because a target may lie
    // several levels down and the peer knows only the view.
    void click (juce::Component& target) { click (view->getLocalArea (&target, target.getLocalBounds()).getCentre()); }

    // Positions are in the view's own coordinates, since the view itself is the desktop window.
    // JUCE works out press, drag and release from how the buttons differ from the event before.
    void mouse (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        view->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    // The order matters for destruction, which runs backwards: the view goes before the processor
    // it is bound to, and the processor before the data folder.
    TemporaryRoot root;
    ORNAudioProcessor processor;
    std::unique_ptr<PlayComponent> view;
};

juce::Button& closeButtonOf (OrnProgramListLarge& list) { return *findButton (list, "X"); }
juce::Button& closeButtonOf (ORNSettingsComponent& page) { return *page.get<juce::Button> (Slot::closeButton); }

// JUCE paints children in index order, so the last one is in front. A component without a parent
// counts as not in front.
bool isFrontChild (juce::Component& c)
{
    auto* parent = c.getParentComponent();
    return parent != nullptr && parent->getIndexOfChildComponent (&c) == parent->getNumChildComponents() - 1;
}

void saveToGallery (juce::Component& view, const juce::String& name)
{
    gallery::save (view, "playview", name);
}
} // namespace

TEST (PlayViewPages, ThePanelOpensTheViewsOwnPagesOverTheWholeView)
{
    PagesRig rig;
    auto& panel = rig.panel();
    const juce::Rectangle<int> wholeView (0, 0, 1024, 768);

    rig.click (panel.getDisplay());
    auto* list = rig.view->getProgramList();
    ASSERT_NE (list, nullptr) << "a click on the display opens the program list";
    EXPECT_EQ (list->getBounds(), wholeView);
    EXPECT_TRUE (list->isVisible());
    // The argument true also accepts focus held by a child of the page.
    EXPECT_TRUE (list->hasKeyboardFocus (true));
    EXPECT_EQ (panel.getRuntime()->getProgramOverlay(), nullptr) << "not the panel's own small list";

    rig.click (closeButtonOf (*list));
    EXPECT_NE (rig.view->getProgramList(), nullptr) << "the list returns from its click before it goes";
    // The list is deleted here and the local pointer dangles afterwards, so the next check asks
    // the view instead.
    messageloop::deliverPending();
    EXPECT_EQ (rig.view->getProgramList(), nullptr);

    rig.click (panel.getSettingsButton());
    auto* settings = rig.view->getSettings();
    ASSERT_NE (settings, nullptr) << "the settings button opens the settings page";
    EXPECT_EQ (settings->getBounds(), wholeView);
    EXPECT_TRUE (settings->hasKeyboardFocus (true));
    EXPECT_EQ (panel.getRuntime()->getSettingsOverlay(), nullptr) << "not the panel's own small page";

    rig.click (closeButtonOf (*settings));
    messageloop::deliverPending();
    EXPECT_EQ (rig.view->getSettings(), nullptr);
    EXPECT_TRUE (panel.isShowing()) << "the panel is back";
}

TEST (PlayViewPages, OpeningAgainRaisesTheOpenPageAndClosingOneKeepsTheOther)
{
    PagesRig rig;
    const int childrenBefore = rig.view->getNumChildComponents();

    rig.view->openProgramList();
    auto* list = rig.view->getProgramList();
    rig.view->openSettings();
    auto* settings = rig.view->getSettings();
    ASSERT_NE (list, nullptr);
    ASSERT_NE (settings, nullptr);
    EXPECT_TRUE (isFrontChild (*settings));

    rig.view->openProgramList();
    EXPECT_EQ (rig.view->getProgramList(), list) << "one list, not a second";
    EXPECT_TRUE (isFrontChild (*list));
    EXPECT_TRUE (list->hasKeyboardFocus (true));
    // Three open calls so far must have added two children; a hidden duplicate page would show up
    // in this count.
    EXPECT_EQ (rig.view->getNumChildComponents(), childrenBefore + 2);

    // The settings page comes up again to be closed with its own button.
    rig.view->openSettings();
    EXPECT_EQ (rig.view->getSettings(), settings);
    EXPECT_TRUE (isFrontChild (*settings));
    rig.click (closeButtonOf (*settings));
    messageloop::deliverPending();

    EXPECT_EQ (rig.view->getSettings(), nullptr);
    EXPECT_EQ (rig.view->getProgramList(), list) << "closing the settings leaves the list open";
    EXPECT_TRUE (list->isShowing());

    // Resizing the view keeps the page over all of it.
    rig.view->setSize (1024, 700);
    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (0, 0, 1024, 700));
}

TEST (PlayViewPages, ALateCloseRequestEndsNothingElse)
{
    PagesRig rig;

    // A request from a list that is already gone does not end the next list.
    rig.view->openProgramList();
    // A copy of the callback, which stays callable after the list that held it is deleted.
    const auto staleRequest = rig.view->getProgramList()->onClose;
    staleRequest();
    messageloop::deliverPending();
    ASSERT_EQ (rig.view->getProgramList(), nullptr);

    rig.view->openProgramList();
    auto* second = rig.view->getProgramList();
    // The request must be tied to the list it came from, not to whichever list is open. The second
    // list may even have been allocated at the first one's address, so comparing raw pointers
    // would not tell them apart.
    staleRequest();
    messageloop::deliverPending();
    EXPECT_EQ (rig.view->getProgramList(), second);

    // Two clicks on close before the first request runs end the list once.
    rig.click (closeButtonOf (*second));
    // The first click has only posted its request, so the list and its button are still there to
    // be clicked.
    rig.click (closeButtonOf (*second));
    messageloop::deliverPending();
    EXPECT_EQ (rig.view->getProgramList(), nullptr);

    // A request still on its way when the view goes does nothing.
    rig.view->openSettings();
    rig.view->openProgramList();
    rig.click (closeButtonOf (*rig.view->getProgramList()));
    // The list was opened last and covers the settings page, so this request is made directly
    // instead of by a click.
    rig.view->getSettings()->onClose();
    // Both requests are still waiting when the view is destroyed, and the next line delivers them.
    rig.view.reset();
    messageloop::deliverPending();
    SUCCEED() << "the sanitizer build catches a use of the deleted view";
}

TEST (PlayViewPages, AViewBuiltAfterASwitchOpensItsOwnPagesAtTheEditorsScale)
{
    TemporaryRoot root;
    cloudtest::FakeHttpService service;
    service.setHandler ([] (const cloudtest::FakeHttpService::Request&) { return cloudtest::FakeHttpService::json (404, "{}"); });
    {
        const auto updateSettings = UpdateCheck::getSettingsFile();
        // Written before the editor is created, so that an update check started by it would ask
        // the fake service, which answers each request with 404.
        updateSettings->setValue ("updateServiceAddress", service.baseUrl());
        updateSettings->saveIfNeeded();
    }

    ORNAudioProcessor processor;
    processor.setEditViewSelected (false);
    std::unique_ptr<ORNAudioProcessorEditor> editor (dynamic_cast<ORNAudioProcessorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    editor->setLayout (0, true);
    // Resizes as a drag of the right edge would, which is what the last true stands for. Only the
    // width is given; the constrainer supplies the height, and 2048 has to come with 1536 for the
    // page check below to hold.
    editor->getConstrainer()->setBoundsForComponent (editor.get(), editor->getBounds().withWidth (2048), false, false, false, true);
    messageloop::deliverPending();

    auto* view = dynamic_cast<PlayComponent*> (editor->getActiveLayoutComponent());
    ASSERT_NE (view, nullptr);
    view->openSettings();
    // Kept across the switch, to be run once with no play view in place and once with a new one.
    const auto request = view->getSettings()->onClose;

    // The switch takes the play view out of the editor, so view must not be used again until it is
    // fetched anew below.
    editor->setEditViewFlag (true);
    ASSERT_EQ (dynamic_cast<PlayComponent*> (editor->getActiveLayoutComponent()), nullptr);
    request();
    messageloop::deliverPending();

    editor->setEditViewFlag (false);
    view = dynamic_cast<PlayComponent*> (editor->getActiveLayoutComponent());
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getSettings(), nullptr) << "a new view opens with no page";

    view->openSettings();
    view->openProgramList();
    for (juce::Component* page : { (juce::Component*) view->getSettings(), (juce::Component*) view->getProgramList() })
    {
        ASSERT_NE (page, nullptr);
        // getLocalArea includes the scaling between page and editor, so a page of 1024 by 768 in
        // its own units has to measure 2048 by 1536 here.
        EXPECT_EQ (editor->getLocalArea (page, page->getLocalBounds()), juce::Rectangle<int> (0, 0, 2048, 1536))
            << "the page covers the editor at twice its design size";
    }

    request();
    messageloop::deliverPending();
    EXPECT_NE (view->getSettings(), nullptr) << "the old view's request ends nothing in the new one";
}

TEST (PlayViewPages, Gallery)
{
    PagesRig rig;

    rig.view->openProgramList();
    saveToGallery (*rig.view, "playview-programlist");
    // The list is closed and its request delivered before the settings open, so the second picture
    // is taken with one page open.
    rig.view->getProgramList()->onClose();
    messageloop::deliverPending();

    rig.view->openSettings();
    saveToGallery (*rig.view, "playview-settings");
}
