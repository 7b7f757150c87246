/*
 * Tests the panel with real key events, sent by xdotool to windows on an X display, so that focus
 * handling and key mapping are covered along with the panel. KeyRig puts a bare panel in its own
 * window and gives it the focus, while EditorRig opens the whole editor and leaves it to the
 * editor to pass the focus on. The panel's timer runs here, and keys arrive some time after they
 * are sent. The tests therefore wait with messageloop::runUntil() for a state to be reached, with
 * a time limit, before they rely on it.
 */
#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "ORNAudioProcessor.h"
#include "TemporaryRoot.h"
#include "editor/ORNAudioProcessorEditor.h"
#include "editor/UpdateCheck.h"
#include "editview/OrnMainLargeComponent.h"
#include "zel/ZelComponent.h"
#include "zel/ZelComponentRuntime.h"
#include "ZelPanelState.h"

namespace
{
/** Runs xdotool with the given arguments, keeping the message loop going meanwhile. */
bool xdotool (const juce::StringArray& arguments)
{
    // The message loop has to keep running while the tool works, because the windows it acts on
    // belong to this process. Returns false if the tool cannot be started or reports an error.
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);

    juce::ChildProcess process;
    if (! process.start (command, 0))
        return false;

    messageloop::runUntil ([&process] { return ! process.isRunning(); }, 5000);
    return process.getExitCode() == 0;
}

juce::String windowId (juce::Component& c)
{
    // On X the native handle is the window's number, which xdotool expects in decimal.
    return juce::String ((juce::int64) (juce::pointer_sized_int) c.getWindowHandle());
}

/** The panel in a top-level window of its own on the test display, holding the keyboard focus. */
struct KeyRig
{
    KeyRig()
    {
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
        panel = std::make_unique<ZelComponent> (processor);
        panel->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        panel->setVisible (true);
        messageloop::runUntil ([this] { return panel->isShowing(); }, 2000);
        focus();
    }

    ~KeyRig()
    {
        // The panel goes before the processor it refers to, and messages still queued are
        // delivered while the processor exists.
        panel = nullptr;
        messageloop::deliverPending();
    }

    bool focus()
    {
        // Two steps are needed: the window must have the system's focus before key events reach
        // this process, and the panel must have the focus within the window to be given them. A
        // child of the panel holding it counts as well.
        xdotool ({ "windowfocus", "--sync", windowId (*panel) });
        panel->grabKeyboardFocus();
        return messageloop::runUntil ([this] { return panel->hasKeyboardFocus (true); }, 2000);
    }

    bool type (const juce::String& key) { return xdotool ({ "key", key }); }
    bool down (const juce::String& key) { return xdotool ({ "keydown", key }); }
    bool up (const juce::String& key) { return xdotool ({ "keyup", key }); }

    bool buttonHeld (int button)
    {
        // The panel state is read under its own lock.
        const std::lock_guard<std::recursive_mutex> guard (processor.getPanelState().lock);
        return processor.getPanelState().buttonDown[(size_t) button];
    }

    int hostValue (int parameter)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[parameter]);
        return juce::roundToInt (ranged->convertFrom0to1 (ranged->getValue()));
    }

    TemporaryRoot root;
    ORNAudioProcessor processor;
    std::unique_ptr<ZelComponent> panel;
};
// Searches depth first and returns null when the tree holds no panel, which panelHasFocus() takes
// as not focused.
ZelComponent* findPanel (juce::Component& c)
{
    if (auto* panel = dynamic_cast<ZelComponent*> (&c))
        return panel;

    for (auto* child : c.getChildren())
        if (auto* panel = findPanel (*child))
            return panel;

    return nullptr;
}

/** The whole editor in a window of its own, as the standalone program shows it: the window is
    given the system's focus as a window manager gives it to a window that opens, and nothing in
    it is clicked or handed the focus by the test. */
struct EditorRig
{
    explicit EditorRig (bool startOnPlayView)
    {
        // The editor's update check asks a port on this machine that nothing listens on.
        const auto settings = UpdateCheck::getSettingsFile();
        settings->setValue ("updateServiceAddress", "http://127.0.0.1:9");
        settings->saveIfNeeded();

        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
        // The view is chosen before the editor is created, so the test sees the editor open on it
        // rather than switch to it.
        processor.setEditViewSelected (! startOnPlayView);
        // createEditor() hands over ownership, so the pointer goes straight into the unique_ptr.
        editor.reset (dynamic_cast<ORNAudioProcessorEditor*> (processor.createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        messageloop::runUntil ([this] { return editor->isShowing(); }, 2000);
        xdotool ({ "windowfocus", "--sync", windowId (*editor) });
        messageloop::runUntil ([this] { return editor->getPeer() != nullptr && editor->getPeer()->isFocused(); }, 2000);
    }

    ~EditorRig()
    {
        editor = nullptr;
        messageloop::deliverPending();
    }

    bool panelHasFocus()
    {
        auto* panel = findPanel (*editor);
        return panel != nullptr && panel->hasKeyboardFocus (true);
    }

    TemporaryRoot root;
    ORNAudioProcessor processor;
    std::unique_ptr<ORNAudioProcessorEditor> editor;
};
} // namespace

TEST (ZelPanelKeys, ThePlayViewsPanelTakesTheKeysWithoutAClick)
{
    struct Case
    {
        const char* when;
        bool startOnPlayView;
        const char* key;
        int program;
    };

    // Both keys are bank keys pressed from program 0: "2" gives 1 * 8 = 8 and "3" gives 2 * 8 =
    // 16.
    const Case cases[] = {
        { "the editor opens on the play view", true, "2", 8 },
        { "the edit view's switch brings the play view", false, "3", 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.when);
        EditorRig rig (c.startOnPlayView);
        ASSERT_TRUE (rig.editor->isShowing());

        if (! c.startOnPlayView)
        {
            auto* view = dynamic_cast<OrnMainLargeComponent*> (rig.editor->getActiveLayoutComponent());
            ASSERT_NE (view, nullptr);
            auto* viewSwitch = dynamic_cast<juce::Button*> (view->findRole (OrnMainLargeComponent::Role::viewSwitch));
            ASSERT_NE (viewSwitch, nullptr);
            // The click is posted, not made with the mouse, so the wait below is needed before the
            // play view can be expected.
            viewSwitch->triggerClick();
            ASSERT_TRUE (messageloop::runUntil ([&rig] { return rig.editor->getScreen() == OrnEditorLayout::Screen::playView; }, 2000));
        }

        EXPECT_TRUE (messageloop::runUntil ([&rig] { return rig.panelHasFocus(); }, 2000));

        rig.processor.setCurrentProgram (0);
        // The panel learns of the new program on its timer. A key sent earlier could be applied to
        // the program it showed before.
        ASSERT_TRUE (messageloop::runUntil ([&rig] { return rig.processor.getPanelState().program == 0; }, 1000));
        ASSERT_TRUE (xdotool ({ "key", c.key }));
        EXPECT_TRUE (messageloop::runUntil ([&] { return rig.processor.getEngine().getCurrentProgramIndex() == c.program; }, 2000))
            << "at " << rig.processor.getEngine().getCurrentProgramIndex();
    }
}

TEST (ZelPanelKeys, NumberAndLetterKeysSelectPrograms)
{
    ASSERT_TRUE (juce::File ("/usr/bin/xdotool").existsAsFile()) << "scripts/setup-deps.sh installs xdotool";
    KeyRig rig;
    ASSERT_TRUE (rig.panel->hasKeyboardFocus (true));

    struct Case { const char* key; int program; };
    // The digits are the bank buttons and the letters from "a" to "k" the number buttons. From
    // program 0 a bank key gives bank * 8, except that "1" repeats the current bank and so
    // switches to the other half, 64. A letter keeps bank 1 and gives 0 to 7.
    const Case cases[] = {
        { "1", 64 }, { "2", 8 }, { "3", 16 }, { "4", 24 }, { "5", 32 }, { "6", 40 }, { "7", 48 }, { "8", 56 },
        { "a", 0 }, { "s", 1 }, { "d", 2 }, { "f", 3 }, { "g", 4 }, { "h", 5 }, { "j", 6 }, { "k", 7 },
    };

    auto& engine = rig.processor.getEngine();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        rig.processor.setCurrentProgram (0);
        ASSERT_TRUE (messageloop::runUntil ([&rig] { return rig.processor.getPanelState().program == 0; }, 1000));

        ASSERT_TRUE (rig.type (c.key));
        EXPECT_TRUE (messageloop::runUntil ([&] { return engine.getCurrentProgramIndex() == c.program; }, 2000))
            << "at " << engine.getCurrentProgramIndex();
        // Waits for the key's release to arrive too, so that Bank 1 is not still down when the
        // next case begins.
        EXPECT_TRUE (messageloop::runUntil ([&] { return ! rig.buttonHeld (ZelPanelButton::bank1); }, 1000));
    }
}

TEST (ZelPanelKeys, HoldingABankKeyWhilePressingItsNumberCopiesTheSection)
{
    KeyRig rig;
    const int osc1[5] = { 5, -30, 1, 60, 25 };

    for (int k = 0; k < 5; ++k)
    {
        rig.panel->getRuntime()->writeHostParameter (k, osc1[k]);
        // The destination starts at 0, which none of the source values is, so the final comparison
        // proves the copy.
        rig.panel->getRuntime()->writeHostParameter (31 + k, 0);
    }

    ASSERT_TRUE (rig.type ("e"));
    ASSERT_TRUE (messageloop::runUntil ([&rig] { return rig.processor.getPanelState().mode == ZelPanelMode::edit; }, 2000));

    // "1" stays down while "a" is pressed and let go, which is how the panel sees both buttons of
    // the column held together.
    ASSERT_TRUE (rig.down ("1"));
    ASSERT_TRUE (rig.type ("a"));
    ASSERT_TRUE (rig.up ("1"));

    // The row changes only after the message about the copy has run its course, so this wait also
    // makes sure that the copy is done.
    EXPECT_TRUE (messageloop::runUntil ([&rig] { return rig.processor.getPanelState().editRow == 8; }, 2000));

    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (rig.hostValue (31 + k), osc1[k]) << "parameter " << 31 + k;
}

TEST (ZelPanelKeys, LosingTheFocusWhileWriteIsHeldReleasesIt)
{
    KeyRig rig;
    ASSERT_TRUE (rig.down ("w"));
    ASSERT_TRUE (messageloop::runUntil ([&rig] { return rig.buttonHeld (ZelPanelButton::write); }, 2000));
    EXPECT_EQ (rig.processor.getPanelState().mode, ZelPanelMode::write);

    juce::Component other;
    other.setSize (200, 100);
    other.setWantsKeyboardFocus (true);
    other.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    other.setVisible (true);
    messageloop::runUntil ([&other] { return other.isShowing(); }, 2000);
    // With the focus in another window the release of "w" would no longer reach the panel, so the
    // panel has to let go of Write when it loses the focus.
    xdotool ({ "windowfocus", "--sync", windowId (other) });
    other.grabKeyboardFocus();

    EXPECT_TRUE (messageloop::runUntil ([&rig] { return ! rig.buttonHeld (ZelPanelButton::write); }, 2000));
    EXPECT_EQ (rig.processor.getPanelState().mode, ZelPanelMode::write);   // released, not pressed again
    // The key is still down for the display itself; releasing it keeps it from affecting later
    // tests.
    rig.up ("w");
}
