// The test framework first: the X headers' macros would rename some of its identifiers.
#include <gtest/gtest.h>

// The framework's X layer, and the X library for a second client of the test display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/OrnXEventWake.h"

#include "MessageLoop.h"
#include "OnScreen.h"

namespace
{
struct CountedPaints final : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::darkred);
    }

    int paints = 0;
};

// Another client maps a window over the given area and takes it away again, as a file chooser
// that closes does: the server owes the uncovered window its Expose events.
void coverAndUncover (juce::Rectangle<int> area)
{
    Display* other = XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    const Window cover = XCreateWindow (other, DefaultRootWindow (other), area.getX(), area.getY(),
                                        (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), 0,
                                        CopyFromParent, InputOutput, nullptr, CWOverrideRedirect, &attributes);
    XMapWindow (other, cover);
    XSync (other, False);
    XUnmapWindow (other, cover);
    XDestroyWindow (other, cover);
    XSync (other, False);
    XCloseDisplay (other);
}

// One of the program's own windows over the area closes, as the framework's file chooser or
// its overwrite question does: taking its window down waits for the server, which reads the
// uncovered window's Expose events into the queue on the way.
void closeOwnWindowOver (juce::Rectangle<int> area)
{
    auto dialog = std::make_unique<CountedPaints>();
    dialog->setBounds (area);
    dialog->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    dialog->setVisible (true);
    messageloop::runUntil ([&dialog] { return dialog->paints > 0; }, 2000);
    dialog.reset();
}

int queuedEvents()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // A round trip of the program's own, as a repaint or a property read makes, reads what has
    // arrived into the library's queue: the socket is quiet again.
    juce::X11Symbols::getInstance()->xSync (display, False);
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
}
} // namespace

// The window a closed dialog uncovers repaints at once, not when the mouse next moves.
TEST (XEventWake, HandlesTheEventsThatWaitInTheLibrarysQueue)
{
    const struct
    {
        const char* what;
        void (*uncover) (juce::Rectangle<int>);
    } cases[] = {
        { "another program's window", coverAndUncover },
        { "a window of the program's own", closeOwnWindowOver },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CountedPaints window;
        window.setOpaque (true);
        window.setBounds (120, 120, 240, 160);
        ASSERT_TRUE (onscreen::show (window));
        ASSERT_TRUE (messageloop::runUntil ([&window] { return window.paints > 0; }, 2000));
        messageloop::runUntil ([] { return false; }, 200);

        const OrnXEventWake wake;
        const int paintsBefore = window.paints;
        c.uncover (window.getScreenBounds().reduced (20));
        ASSERT_GT (queuedEvents(), 0) << "the uncovered window's events are not waiting in the queue";

        EXPECT_TRUE (messageloop::runUntil ([&] { return window.paints > paintsBefore; }, 2000))
            << "the uncovered window was not repainted while nothing else reached the display";
    }
}
