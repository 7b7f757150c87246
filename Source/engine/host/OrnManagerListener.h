#pragma once

/** Change notifications from the engine and the processor to everything that shows their state:
    the processor itself, the screens, the program lists and the settings pages.

    Callbacks run on the thread that made the change. parameterChanged and pendingChangesFlushed
    come from the message thread only (OrnEngine::dispatchPendingChanges); the program and
    system-setting callbacks can come from the audio thread (MIDI program change, NRPN), the
    remote-device callbacks from the MIDI input thread. Listeners that touch components from those
    callbacks must hand the work to the message thread.

    Register with OrnEngine::addListener and remove yourself before you are destroyed. */
class OrnManagerListener
{
public:
    virtual ~OrnManagerListener() = default;

    /** Program parameter (global index) changed; read the value back from the engine. */
    virtual void parameterChanged (int /*parameterIndex*/) {}

    /** The value display now shows this parameter, or none (-1). */
    virtual void parameterShown (int /*parameterIndex*/) {}

    /** The current program changed or the edit buffer was reloaded from the bank. */
    virtual void currentProgramChanged() {}

    /** Program names or the edit buffer as a whole were replaced. */
    virtual void programListChanged() {}

    /** The bank slot of this program changed. */
    virtual void programChanged (int /*program*/) {}

    /** The edit buffer was written into this bank slot. */
    virtual void programStored (int /*program*/) {}

    virtual void systemSettingChanged (int /*settingIndex*/, float /*value*/) {}

    /** The value display now shows this system setting, or none (-1). */
    virtual void systemSettingShown (int /*settingIndex*/) {}

    /** The chosen remote MIDI device did not identify as the hardware remote. */
    virtual void remoteDeviceRejected() {}
    virtual void remoteConnected() {}
    virtual void remoteDisconnected() {}
    virtual void midiDevicesChanged() {}

    /** One drain of the pending parameter changes has ended. */
    virtual void pendingChangesFlushed() {}
};
