#pragma once

#include "MessageLoop.h"
#include "TemporaryRoot.h"
#include "editview/OrnMainLargeComponent.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "screens/OrnMainMobilePTComponent.h"

#include <functional>
#include <memory>

namespace touchrig
{
/** A screen in its own window on the display, with what the tests press on it. */
struct OpenScreen
{
    std::unique_ptr<OrnMobileEditorBase> screen;
    juce::Slider* valueSlider = nullptr;
    juce::Button* valueUp = nullptr;
    juce::Button* keyboardButton = nullptr;
    juce::Component* keyboardPanel = nullptr;
    juce::Label* lcd = nullptr;

    juce::String lcdText() const { return lcd != nullptr ? lcd->getText() : juce::String(); }
};

struct ScreenKind
{
    const char* name;
    std::function<OpenScreen (ORNAudioProcessor&)> open;
};

/** The screen's on-screen keyboard strip. */
inline juce::Component* keyboardOf (juce::Component& screen)
{
    for (auto* child : screen.getChildren())
        if (dynamic_cast<juce::MidiKeyboardComponent*> (child) != nullptr)
            return child;

    return nullptr;
}

template <typename Screen>
OpenScreen openMainScreen (ORNAudioProcessor& processor)
{
    using Role = OrnScreenChild::Role;
    auto screen = std::make_unique<Screen> (processor);
    OpenScreen open;
    open.valueSlider = dynamic_cast<juce::Slider*> (screen->findRole (Role::valueSlider));
    open.valueUp = dynamic_cast<juce::Button*> (screen->findRole (Role::valueUp));
    open.keyboardButton = dynamic_cast<juce::Button*> (screen->findRole (Role::keyboardButton));
    open.keyboardPanel = keyboardOf (*screen);
    open.lcd = dynamic_cast<juce::Label*> (screen->findRole (Role::lcd));
    open.screen = std::move (screen);
    return open;
}

inline OpenScreen openEditView (ORNAudioProcessor& processor)
{
    using Role = OrnMainLargeComponent::Role;
    auto screen = std::make_unique<OrnMainLargeComponent> (processor);
    OpenScreen open;
    open.valueSlider = screen->getValueSlider();
    open.valueUp = dynamic_cast<juce::Button*> (screen->findRole (Role::valueUp));
    open.keyboardButton = dynamic_cast<juce::Button*> (screen->findRole (Role::keyboardButton));
    open.keyboardPanel = keyboardOf (*screen);
    open.lcd = dynamic_cast<juce::Label*> (screen->findRole (Role::lcd));
    open.screen = std::move (screen);
    return open;
}

inline const ScreenKind screenKinds[] = {
    { "landscape", openMainScreen<OrnMainMobileLSComponent> },
    { "portrait", openMainScreen<OrnMainMobilePTComponent> },
    { "edit view", openEditView },
};

/** A processor on a fresh data folder whose first-run tours are already seen, so that no tour
    covers the screens while the message loop runs. */
struct Rig
{
    Rig()
    {
        for (const char* seen : { "first-run", "first-run_ls", "first-run_pt" })
            processor.addSeenTutorial (seen);

        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
    }

    /** Opens a screen in a window of its own and lets its first messages run. */
    OpenScreen show (const ScreenKind& kind)
    {
        auto open = kind.open (processor);
        open.screen->addToDesktop (0);
        open.screen->setVisible (true);
        messageloop::deliverPending();
        processor.takeQueuedMidi();
        return open;
    }

    /** Runs the drains of a screen and of its open section editor as their timers would, n times. */
    static void tick (OrnMobileEditorBase& screen, int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            screen.timerCallback();

            if (auto* editor = screen.getSectionEditor())
                editor->timerCallback();
        }
    }

    /** Enough ticks for a shown value to give way to the program line. */
    static constexpr int ticksPastValueDisplay = OrnMobileEditorBase::valueDisplayMs / OrnMobileEditorBase::timerIntervalMs + 2;

    /** Plays one audio block with the given MIDI, as the host would. */
    void playBlock (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    TemporaryRoot root;
    ORNAudioProcessor processor;
};

/** One finger on a touch screen: presses, moves and lifts through the window's peer. The
    X display hands touches to programs as the pointer, and so does this. */
class Finger
{
public:
    explicit Finger (juce::Component& windowToUse) : window (windowToUse) {}

    void press (juce::Component& target, juce::Point<float> local) { send (target, local, true); }
    void moveTo (juce::Component& target, juce::Point<float> local) { send (target, local, true); }
    void lift (juce::Component& target, juce::Point<float> local) { send (target, local, false); }

    /** A point at a proportion of the target's width, half way down. */
    static juce::Point<float> across (const juce::Component& target, float proportion)
    {
        return { (float) target.getWidth() * proportion, (float) target.getHeight() * 0.5f };
    }

private:
    void send (juce::Component& target, juce::Point<float> local, bool down)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = window.getLocalPoint (&target, local);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    juce::Component& window;
};
} // namespace touchrig
