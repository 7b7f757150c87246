#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "OrnEngine.h"
#include "OrnHostRunLoopKeeper.h"
#include "OrnProcessLookAndFeel.h"
#include "OrnRemoteMidiPorts.h"
#include "ZelPanelState.h"
#include "bxjuce/cloud/BxCloudStorageManager.h"
#include "soundfontlib/OrnSoundFontLibrary.h"
#include "OrnDataFolder.h"
#include "OrnUserBank.h"
#include "RemoteDeviceLink.h"

#include <array>
#include "editor/UpdateCheck.h"

#include <atomic>
#include <deque>
#include <functional>
#include <optional>

/** The instrument as the plug-in framework sees it: owns the synth engine and everything that
    lives as long as one instance (the MIDI queue into the audio thread, the host parameters,
    the look-and-feel, the cloud manager, the user's settings file).

    Threads: construction, destruction, the settings file and the queue writers run on the
    message thread; processBlock on the audio thread. Message-thread code that changes the
    engine holds the engine's edit guard; processBlock only tries it and, when it is taken,
    renders that block as silence and keeps the block's MIDI for the next block. */
class ORNAudioProcessor : public juce::AudioProcessor,
                          public juce::AudioProcessorParameter::Listener,
                          public OrnManagerListener
{
public:
    static constexpr int numSaveLocations = 4;

    /** Makes the hardware remote's MIDI ports, whose inputs deliver to the given handler. */
    using RemotePortsFactory = std::function<std::unique_ptr<RemoteMidiPorts> (RemoteMidiPorts::Handler)>;

    /** Without a factory the remote link uses the system's MIDI devices; a host of the instrument
        without them (a test) gives ports of its own. */
    explicit ORNAudioProcessor (RemotePortsFactory makeRemotePorts = {});
    ~ORNAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "ORK8810"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return &hostRunLoop; }
    int getNumPrograms() override { return OrnEngine::numPrograms; }
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    OrnEngine& getEngine() noexcept { return engine; }

    /** False after prepareToPlay was given a rate that the engine cannot render at its true
        pitch and tempo (below 22050 Hz or above 384000 Hz); the instrument is then silent
        instead of out of tune. */
    bool isSampleRateSupported() const noexcept { return sampleRateSupported.load(); }

    /** Queues one 3-byte message for the audio thread, at the start of the next block. */
    void queueShortMessage (int status, int data1, int data2);

    /** Queues any complete message (SysEx included) for the audio thread. */
    void queueMidiMessage (const juce::MidiMessage& message);

    /** Takes out what is queued and not yet handed to the audio thread (for inspection). */
    juce::MidiBuffer takeQueuedMidi();

    /** How many times the current program changed since construction (atomic). */
    int64_t getProgramChangeCount() const noexcept { return programChangeCount.load(); }

    //==============================================================================
    // Settings of the user, kept in "SystemSettings.xml" inside the data folder.

    static juce::File getDataFolder();
    static juce::File getSystemSettingsFile();
    /** Moves the data folder of an earlier version into the current one; a move that fails is
        told in the start-up notice. */
    void migrateDataFolder();

    /** True when the file could be read as XML; a missing or broken file changes nothing. A
        file that is there but cannot be opened changes nothing either, and is not saved over
        until a later load reads it; the player is told once. */
    bool loadSystemSettings();

    /** Writes the file; a failure says why (also the refusal while the file there could not be
        read). For a save that the player asked for, who hears of a failure at once. */
    [[nodiscard]] juce::Result saveSystemSettings() const;

    /** saveSystemSettings where no one waits on the answer (a page closing, a tutorial's end):
        the first failure is told in the editor on screen, later ones only logged. */
    void keepSystemSettings();

    /** The standalone program writes its whole state (plug-in state and window settings) at
        once after a change the player expects to survive a crash; a plug-in leaves that to its
        host. The program installs the writer as it starts; without one this does nothing. */
    static void setStandaloneStateSaver (std::function<void()> saver);
    static void saveStateIfStandalone();

    void addSeenTutorial (const juce::String& id);
    bool hasSeenTutorial (const juce::String& id) const { return seenTutorials.contains (id); }
    const juce::StringArray& getSeenTutorials() const noexcept { return seenTutorials; }

    bool isIcloudSyncEnabled() const noexcept { return icloudSyncEnabled; }
    void setIcloudSyncEnabled (bool shouldSync) noexcept { icloudSyncEnabled = shouldSync; }

    /** Chooses where programs are saved: 0 "Local", 1 "iCloud", 2 "Google Drive", 3 "OneDrive".
        Any other value is refused and changes nothing. */
    void setStorageLocation (int location);
    int getStorageLocation() const noexcept { return saveLocation; }

    /** The name of a save location, "Local" for any value outside 0..3. */
    static juce::String getStorageLocationName (int location);

    bxjuce::BxCloudStorageManager* getCloudManager() const noexcept { return cloudManager.get(); }

    /** "VER. 1.0.39 VST3", or "... Standalone" in the standalone program. */
    juce::String getVersionText() const;

    //==============================================================================
    // The user bank, the panel's record, the editor values the state keeps, and the
    // tutorial's edit-buffer snapshot.

    /** The bank on disk. Loaded when the instance starts; stored and exchanged programs are
        saved to it on the message thread soon after the engine reports them. */
    OrnUserBank& getUserBank() noexcept { return userBank; }

    /** A caller that saved the bank itself (WRITE, MOVE, a reset) hands over its result: a saved
        bank needs no later save, and a failure that the caller said is not said again. */
    void bankSaveFinished (bool saved);

    static constexpr const char* unsavedChangesWhat = "The changed programs";
    static constexpr const char* keptInMemoryMessage = "The changes stay in the programs you play now and are saved with the next change, or when the instrument closes.";

    /** What the player is to be told about the files this instance found (a damaged user bank
        set aside, an old data folder that could not be moved) or could not save: a title and a
        message in the current language. */
    struct StartupNotice
    {
        juce::String title, message;
    };

    /** The first of the notices waiting to be shown, which is then gone: the first editor on
        screen shows them one after another, and no other does. Message thread. */
    std::optional<StartupNotice> takeStartupNotice();

    ZelPanelState& getPanelState() noexcept { return panelState; }

    /** Rises with every restored state, so that the panel starts again from the engine
        (atomic). */
    int64_t getReloadCounter() const noexcept { return reloadCounter.load(); }

    /** The editor's size and layout (0 desktop, 1 landscape, 2 portrait) as last saved with an
        editor open or restored from a state; -1 each until then. */
    int getEditorWidth() const noexcept { return editorWidth; }
    int getEditorHeight() const noexcept { return editorHeight; }
    int getEditorLayout() const noexcept { return editorLayout; }

    /** Written by the editor whenever its size or layout changes. */
    void setEditorState (int width, int height, int layout) noexcept
    {
        editorWidth = width;
        editorHeight = height;
        editorLayout = layout;
    }

    /** The desktop layout shows the edit view when set (the default), else the play view. */
    bool isEditViewSelected() const noexcept { return editViewSelected.load(); }
    void setEditViewSelected (bool shouldShowEditView) noexcept { editViewSelected = shouldShowEditView; }

    /** The panel display's contrast, 0..100 (50 by default). */
    int getLcdContrast() const noexcept { return lcdContrast.load(); }
    void setLcdContrast (int contrast) noexcept { lcdContrast = juce::jlimit (0, 100, contrast); }

    /** The update check, which asks the update service once per processor: the first caller
        of claimUpdateCheck starts it, every later one gets false. */
    UpdateCheck& getUpdateCheck() noexcept { return updateCheck; }
    bool claimUpdateCheck() noexcept { return updateCheckClaimed.exchange (1) == 0; }

    bool hasEditBufferSnapshot() const noexcept { return snapshotActive; }

    /** Keeps the user's edit buffer and program number aside, protects the bank and plays a
        tutorial's program instead: the record when at least 135 bytes are given, else factory
        program factoryIndex (0..30), else nothing. While a snapshot is kept, a second call
        changes nothing, and the plug-in state saves and restores the user's program. */
    void saveEditBufferSnapshot (int factoryIndex, const void* record = nullptr, int recordSize = 0);

    /** Gives the user's edit buffer and program number back and lifts the bank protection. */
    void restoreEditBufferSnapshot();

    //==============================================================================
    // SoundFonts.

    /** The library of SoundFont files; exists from construction to destruction. */
    OrnSoundFontLibrary* getSoundFontLibrary() const noexcept { return soundFontLibrary.get(); }

    /** Makes the preset the current program's SoundFont choice and switches EXT SRC to SOUNDFONT. */
    void selectSoundFontPreset (const juce::String& file, int preset);

    /** Sets EXT SRC: 0 INPUT, 1 NOISE, 2 SOUNDFONT. */
    void setExtSource (int source);

    /** "INPUT", "NOISE", or for SOUNDFONT the library's status text ("SOUNDFONT" while it has none). */
    juce::String getExtSourceName() const;

    //==============================================================================
    // Localised texts.

    /** Installs the English or Japanese texts, following the user's display language. */
    static void loadLocalisation();

    /** Installs the texts for a language code such as "ja-JP" or "en"; false when none was
        found. */
    static bool installLocalisation (const juce::String& language);

    /** "ja_JP" for any language whose first two letters are "ja" in any case, else "en_US". */
    static juce::String getLocalisationName (const juce::String& language);

    //==============================================================================
    // The hardware remote: its MIDI ports, the edit echoes and the program transfers. All on the
    // message thread, and never while holding the engine's edit guard (they take it themselves).

    /** Chooses the remote by MIDI output identifier, or "None"; the handshake follows. */
    void setRemoteDevice (const juce::String& outputIdentifier);
    juce::String getRemoteDevice() const;
    bool isRemoteConnected() const;

    /** Echoes program parameter i: as NRPN into the MIDI queue and, with a remote, as SysEx. */
    void sendProgramParameter (int index);

    /** Echoes system setting i the same way. */
    void sendSystemSetting (int index);

    /** Any message at once to the remote, when one is open (the keyboards' notes). */
    void sendToRemoteDevice (const juce::MidiMessage& message);

    /** The current program's name to the remote, when one is open. */
    void sendCurrentProgramName();

    /** Fetches the remote's current program into the current program (mode 0) or all 128
        programs (mode 1). Progress reaches the callback on the message thread; nothing starts,
        and nothing is reported, without a remote. */
    void receivePrograms (int mode, TransferProgressCallback callback);

    /** Writes the current program (mode 0) or all 128 (mode 1) into the remote; as above. */
    void sendPrograms (int mode, TransferProgressCallback callback);

    /** Stops a running send without another callback. */
    void cancelSend();

    /** Stops a running receive without another callback. */
    void cancelReceive();

    /** The share of the audio callback's time budget that the last blocks took, 0..1: in the
        standalone program the device manager's figure for its whole callback, in a host the
        processor's own measure of its blocks. Any thread. */
    double getAudioLoad() const;

    /** The system's MIDI devices changed (the standalone program's device-list callback). */
    void midiDevicesChanged() override;

    RemoteDeviceLink& getRemoteLink() noexcept { return *remoteLink; }

private:
    //==============================================================================
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void currentProgramChanged() override;
    void programListChanged() override;

    void createHostParameters();
    void rebuildNoiseLoop (double rate);

    /** Removes what saves of our files in the data folder left when they were cut short. */
    void removeInterruptedSaves();
    void noteDamagedBank (const OrnUserBank::DamagedBank& damage);
    void noteUnreadableFile (const juce::String& title, const juce::String& file, const juce::String& reason,
                             const juce::String& consequence);
    void noteDataFolderProblem();

    /** Queues a notice for the first editor on screen, after those already waiting. */
    void addStartupNotice (const juce::String& title, const juce::String& message);

    void handleEvent (const juce::uint8* data, int size);
    void applyRemoteParameter (const juce::uint8* data, int size);
    void deferBlockEvents (const juce::MidiBuffer& midi);
    void deferEvent (const juce::uint8* data, int size);
    void queueBytes (const juce::uint8* data, int size);

    //==============================================================================
    OrnEngine engine;
    std::atomic<int64_t> programChangeCount { 0 };

    /** A MIDI buffer that knows how many bytes it can hold without allocating. */
    struct ReservedMidi
    {
        void reserve (int bytes)
        {
            events.ensureSize ((size_t) bytes);
            capacity = juce::jmax (capacity, bytes);
        }

        bool hasRoomFor (int bytes) const noexcept { return events.data.size() + bytes <= capacity; }

        void swapWith (ReservedMidi& other) noexcept
        {
            events.swapWith (other.events);
            std::swap (capacity, other.capacity);
        }

        juce::MidiBuffer events;
        int capacity = 0;
    };

    // Writers fill it under the lock and grow it only outside the lock (see queueBytes);
    // processBlock swaps it with queuedMidi, so that the audio thread holds the lock for a
    // pointer exchange and never waits for an allocation.
    ReservedMidi midiQueue;
    juce::CriticalSection midiQueueLock;

    // The events taken from the queue for the current block. Audio thread only.
    ReservedMidi queuedMidi;

    // MIDI of blocks that found the engine busy; handled first in the next block so that
    // the order of events (a note-on before its note-off) survives the delay. Audio thread
    // only, with storage reserved by prepareToPlay.
    juce::MidiBuffer deferredMidi;

    OrnProcessLookAndFeel lookAndFeel;
    OrnHostRunLoopKeeper hostRunLoop;

    bool icloudSyncEnabled = false;
    juce::StringArray seenTutorials;
    int saveLocation = 0;
    // Why "SystemSettings.xml" could not be opened; empty once it was read or was not there.
    juce::String systemSettingsUnreadable;
    bool systemSettingsFailureTold = false;

    juce::AudioProcessLoadMeasurer loadMeasurer;
    std::atomic<bool> sampleRateSupported { true };

    std::unique_ptr<bxjuce::BxCloudStorageManager> cloudManager;
    std::unique_ptr<OrnSoundFontLibrary> soundFontLibrary;

    //==============================================================================
    // Hardware remote.
    struct ReleaseReceiverMessage;
    struct ReleaseSenderMessage;

    void createRemoteLink (RemotePortsFactory makePorts);
    void destroyRemoteLink();

    // Cleared first thing in the destructor, so that a release message delivered later does
    // nothing.
    std::shared_ptr<std::atomic<bool>> remoteAlive = std::make_shared<std::atomic<bool>> (true);
    std::unique_ptr<RemoteMidiPorts> remotePorts;
    std::unique_ptr<RemoteDeviceLink> remoteLink;
    std::optional<juce::MidiDeviceListConnection> deviceListConnection;

    //==============================================================================
    class EditorResizeMessage;

    /** Saves the bank soon after a change that the engine reported (a rename of another slot,
        a received or stored program, a move). A save that fails is said once, in the first
        editor on screen, until a save works again; the change stays in memory, and the next
        change and the end of the instance try again. */
    struct UserBankSaver final : juce::AsyncUpdater
    {
        explicit UserBankSaver (ORNAudioProcessor& p) : owner (p) {}
        void handleAsyncUpdate() override { finished (owner.userBank.save().wasOk()); }
        void finished (bool saved);
        void saveAtQuit();

        ORNAudioProcessor& owner;
        bool unsaved = false, failureSaid = false;
    };

    void noteUnsavedBank();

    void programChanged (int program) override;
    void programStored (int program) override;

    //==============================================================================
    // The host's parameters follow the engine. A program change, wherever it comes from
    // (the host, the screens, a MIDI program change on the audio thread), raises the flags;
    // the message thread then sets every parameter that differs from the engine and tells
    // the host that the program changed. The audio thread only stores the flags.

    struct HostParameterSync final : juce::Timer
    {
        explicit HostParameterSync (ORNAudioProcessor& p) : owner (p) {}
        void timerCallback() override { owner.syncHostParameters(); }
        ORNAudioProcessor& owner;
    };

    void syncHostParameters();

    /** Sets the host parameters to the engine's values; with onlyChanged, only those whose
        value differs, so that the host is not sent values it already has. */
    void refreshHostParameters (bool onlyChanged);

    std::atomic<bool> hostValuesStale { false };
    std::atomic<bool> programChangeUnreported { false };
    HostParameterSync hostParameterSync { *this };

    static juce::MemoryBlock getFactoryBankFile();

    OrnUserBank userBank { engine, OrnDataFolder::get(), getFactoryBankFile() };
    std::deque<StartupNotice> startupNotices;
    UserBankSaver userBankSaver { *this };

    ZelPanelState panelState;
    std::atomic<int64_t> reloadCounter { 0 };
    int editorWidth = -1, editorHeight = -1, editorLayout = -1;
    std::atomic<bool> editViewSelected { true };
    std::atomic<int> lcdContrast { 50 };

    bool snapshotActive = false;
    int savedProgramIndex = 0;
    ProgramRecord savedEditBuffer {};
    std::array<uint8_t, OrnEngine::programChunkSize> savedProgramChunk {};

    std::atomic<int> updateCheckClaimed { 0 };
    // Last, so that its request is cancelled and joined before anything else goes.
    UpdateCheck updateCheck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORNAudioProcessor)
};
