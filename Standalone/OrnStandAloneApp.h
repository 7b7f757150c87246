#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "OrnInstanceLock.h"
#include "OrnTerminationSignal.h"

namespace juce
{

/** The standalone program: one running instance, one window around the framework's standalone
    holder (which owns the processor, the audio and MIDI devices and the saved state), and the
    user's settings file "ORK8810.settings", which keeps the processor's state between runs. */
class OrnStandAloneApp : public JUCEApplication
{
public:
    OrnStandAloneApp();
    ~OrnStandAloneApp() override;

    const String getApplicationName() override;
    const String getApplicationVersion() override;
    /** One instance per user: the program keeps its own lock (OrnInstanceLock), since the
        framework's is shared by every user of the machine. A second start of the same user
        ends at once with status 0. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const String& commandLine) override;
    void shutdown() override;

    /** A second start hands its command line over and ends; there is nothing to do with it. */
    void anotherInstanceStarted (const String&) override {}

    /** Closes whatever is modal first, then quits; the state is saved by shutdown. SIGTERM asks
        the same way as the window's close button. */
    void systemRequestedQuit() override;

    void suspended() override {}
    void resumed() override {}

    virtual StandaloneFilterWindow* createWindow();

    /** In the standalone program, writes the processor's state and the settings file now, so that
        a change survives even an abrupt end; in the plug-in it does nothing. */
    static void saveStateIfStandalone();
    static void savePluginStateAndProperties (OrnStandAloneApp& app);

private:
    ApplicationProperties appProperties;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
    std::unique_ptr<OrnTerminationSignal> terminationSignal;
    std::unique_ptr<OrnInstanceLock> instanceLock;

    JUCE_DECLARE_NON_COPYABLE (OrnStandAloneApp)
};

} // namespace juce
