#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"

namespace widgettest
{
/** The component as drawn at the given device scale (1 or 2), at its own bounds. */
inline juce::Image snapshot (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

/** A colour that names a filmstrip frame: red carries the frame number, blue the strip. */
inline juce::Colour frameColour (int frame, juce::uint8 stripTag = 0x40)
{
    return juce::Colour ((juce::uint8) frame, (juce::uint8) (255 - frame), stripTag);
}

/** A vertical strip of frames of flat colour, frame k in frameColour (k): which frame a
    control drew is then readable from one pixel. */
inline juce::Image diagnosticStrip (int frames, int frameWidth, int frameHeight, juce::uint8 stripTag = 0x40)
{
    juce::Image strip (juce::Image::ARGB, frameWidth, frames * frameHeight, true);
    juce::Graphics g (strip);

    for (int k = 0; k < frames; ++k)
    {
        g.setColour (frameColour (k, stripTag));
        g.fillRect (0, k * frameHeight, frameWidth, frameHeight);
    }

    return strip;
}

/** The frame number a pixel of a diagnostic strip carries, or -1 when it carries none. */
inline int frameAt (const juce::Image& image, int x, int y, juce::uint8 stripTag = 0x40)
{
    const auto c = image.getPixelAt (x, y);
    return c.getAlpha() == 255 && c.getBlue() == stripTag && c.getRed() + c.getGreen() == 255 ? c.getRed() : -1;
}

inline juce::Image flatImage (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** A real top-level window on the test display, for what needs the keyboard focus. */
struct DesktopWindow : juce::Component
{
    explicit DesktopWindow (int w = 400, int h = 300)
    {
        setSize (w, h);
        setOpaque (true);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
        toFront (false);
        takeTheDisplaysFocus();
    }

    /** The display's focus arrives as an event of its own, some time after the window asked
        for it; a test that moved the focus inside the window before that event came would
        see it handed back to the window's first focusable child. The window takes the focus
        for itself until the event has been handled: only that event can give it. */
    void takeTheDisplaysFocus()
    {
        setWantsKeyboardFocus (true);
        messageloop::runUntil ([this]
        {
            if (auto* peer = getPeer(); peer != nullptr && isShowing() && ! peer->isFocused())
                peer->grabFocus();

            return hasKeyboardFocus (false);
        }, 2000);
        setWantsKeyboardFocus (false);
    }

    ~DesktopWindow() override
    {
        deleteAllChildren();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

/** A mouse event as the framework would deliver it to c at the given position. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                                    int clicks = 1, bool dragged = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             dragged ? pos.translated (20.0f, 0.0f) : pos, now, clicks, dragged);
}
}
