#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The standalone program's window: the framework's, kept whole on the display.

    A window manager that draws a title bar and a frame reports their size only after the window
    is shown (`_NET_FRAME_EXTENTS`, the peer's frame size); until then the editor and the window's
    place were chosen as if there were none, and the title bar or the bottom rows end up off the
    display. Once the frame is known (and for the next two seconds, while the manager may still
    move the window), and whenever the window's size changes after that, the editor scales down
    to the room the frame leaves and the framed window moves onto the display (a saved position
    included). */
class OrnStandaloneWindow final : public juce::StandaloneFilterWindow,
                                  private juce::Timer,
                                  private juce::AsyncUpdater
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;
    ~OrnStandaloneWindow() override;

    /** Fits the editor and the framed window to the display the window is on; does nothing while
        no frame is known. Returns whether a frame was known. */
    bool fitToDisplay();

    void visibilityChanged() override;
    void resized() override;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;

    int looksLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnStandaloneWindow)
};
