#include "ORNAudioProcessor.h"

#include "OrnEditorLayout.h"
#include "editor/ORNAudioProcessorEditor.h"
#include "editor/OrnEditorRoom.h"
#include "OrnIntParameter.h"
#include "OrnEmbeddedResources.h"
#include "OrnCore.h"
#include "OrnFX.h"
#include "OrnNoiseRecording.h"
#include "OrnBankChange.h"
#include "OrnDataFolder.h"
#include "OrnInterruptedSaves.h"
#include "PluginStateReader.h"
#include "PluginStateWriter.h"
#include "OrnTextFile.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cmath>
#include <optional>

namespace
{
// Events are applied at the start of the 16-sample step in which they fall.
constexpr int eventGrid = 16;

// Room for the MIDI of blocks that found the engine busy: several thousand short messages.
constexpr int deferredMidiBytes = 32768;

// What the MIDI queue holds before a writer has to grow it: a few thousand short messages.
constexpr int queueMidiBytes = 32768;

// Each event in a MIDI buffer costs its time stamp and byte count besides its bytes.
constexpr int eventHeaderBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));

// The order in which a block's events are handled: the queued events count as events at
// sample 0 that follow the host's own events at 0 and precede its later ones.
template <typename Fn>
void forEachBlockEvent (const juce::MidiBuffer& host, const juce::MidiBuffer& queued, Fn&& fn)
{
    bool queuedTaken = false;

    const auto takeQueued = [&]
    {
        for (const auto event : queued)
            fn (0, event.data, event.numBytes);

        queuedTaken = true;
    };

    for (const auto event : host)
    {
        if (! queuedTaken && event.samplePosition > 0)
            takeQueued();

        fn (event.samplePosition, event.data, event.numBytes);
    }

    if (! queuedTaken)
        takeQueued();
}

const char* const saveLocationNames[ORNAudioProcessor::numSaveLocations] = { "Local", "iCloud", "Google Drive", "OneDrive" };

// Writers on the message thread hold the engine's edit guard; the host may also call the
// program operations from its audio thread, which never waits for the guard.
template <typename Fn>
void editEngine (OrnEngine& engine, Fn&& fn)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        fn();
    }
    else
    {
        fn();
    }
}
} // namespace

//==============================================================================
ORNAudioProcessor::ORNAudioProcessor (RemotePortsFactory makeRemotePorts)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                // Active from the start: some hosts give an instrument whose
                                // output bus is inactive no channels at all, and it stays mute.
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    createHostParameters();

    midiQueue.reserve (queueMidiBytes);
    queuedMidi.reserve (queueMidiBytes);

    cloudManager = std::make_unique<bxjuce::BxCloudStorageManager>();

    noteDataFolderProblem();
    migrateDataFolder();
    removeInterruptedSaves();
    loadSystemSettings();
    loadLocalisation();

    soundFontLibrary = std::make_unique<OrnSoundFontLibrary> (engine);
    engine.getVoice().attachSoundFontPlayer (&soundFontLibrary->getPlayerState());
    soundFontLibrary->getPlayerState().setPitchRatio (engine.getVoice().getTuning() * (1.0f / 440.0f));
    engine.getVoice().updateSoundFontLevels();

    // The bank file carries the assignments of its programs.
    userBank.setAssignmentHooks ({ [this] { return soundFontLibrary != nullptr ? soundFontLibrary->assignmentsToJson() : juce::String(); },
                                   [this] (const juce::var& value) { if (soundFontLibrary != nullptr) soundFontLibrary->restoreAssignments (value); },
                                   [this] { if (soundFontLibrary != nullptr) soundFontLibrary->clearAssignments(); },
                                   [this] { if (soundFontLibrary != nullptr) soundFontLibrary->loadLegacyAssignments(); } });

    // Making the look the default creates the desktop, which opens the display. An instance in
    // a plug-in host may never show an editor: there the first editor does it. The standalone
    // program shows one at once.
    if (wrapperType == wrapperType_Standalone || wrapperType == wrapperType_Undefined)
        lookAndFeel.makeDefault();

    engine.addListener (this);

    if (const auto reason = soundFontLibrary->getFavouritesUnreadableReason(); reason.isNotEmpty())
        noteUnreadableFile (TRANS ("Favourites Not Read"), OrnSoundFontLibrary::getFavouritesFile().getFileName(), reason,
                            TRANS ("Favourites marked now are not saved over it until it can be read."));

    userBank.onDamagedBank = [this] (const OrnUserBank::DamagedBank& damage) { noteDamagedBank (damage); };
    userBank.onUnreadableBank = [this] (const juce::String& reason)
    {
        noteUnreadableFile (TRANS ("User Bank Not Read"), userBank.getUserBankFile().getFileName(), reason,
                            TRANS ("The factory programs play, and nothing is saved over the bank until it can be read again."));
    };
    userBank.load (false);
    editEngine (engine, [this] { engine.selectProgram (0); });

    // The parameters were made with the modules' defaults; from here on they are the
    // engine's. There is no host yet to tell.
    hostValuesStale = false;
    programChangeUnreported = false;
    refreshHostParameters (true);
    hostParameterSync.startTimerHz (30);

    createRemoteLink (std::move (makeRemotePorts));
}

ORNAudioProcessor::~ORNAudioProcessor()
{
    hostParameterSync.stopTimer();
    restoreEditBufferSnapshot();

    // A change made just before the instance goes, or one that could not be saved before,
    // must still reach the disk.
    userBankSaver.saveAtQuit();

    destroyRemoteLink();
    engine.removeListener (this);

    engine.getVoice().attachSoundFontPlayer (nullptr);
    engine.getVoice().updateSoundFontLevels();
    soundFontLibrary.reset();

    cloudManager.reset();
}

double ORNAudioProcessor::getAudioLoad() const
{
    // processBlock leaves its own measurer alone in the standalone program, where the device
    // manager already times the callback that the block is part of.
    if (wrapperType == wrapperType_Standalone)
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            return holder->deviceManager.getCpuUsage();

    return loadMeasurer.getLoadAsProportion();
}

//==============================================================================
int ORNAudioProcessor::getCurrentProgram()
{
    return engine.getCurrentProgramIndex();
}

void ORNAudioProcessor::setCurrentProgram (int index)
{
    if ((unsigned int) index >= (unsigned int) OrnEngine::numPrograms)
        return;

    editEngine (engine, [this, index] { engine.selectProgram (index); });

    // The host chose the program, so it knows; it needs the new values at once, since it may
    // read them back before the next timer tick.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        programChangeUnreported = false;
        syncHostParameters();
    }
}

const juce::String ORNAudioProcessor::getProgramName (int index)
{
    if ((unsigned int) index < (unsigned int) OrnEngine::numPrograms)
        return engine.getProgramName (index);

    return {};
}

void ORNAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if ((unsigned int) index >= (unsigned int) OrnEngine::numPrograms)
        return;

    if (remoteLink != nullptr && index == engine.getCurrentProgramIndex())
        remoteLink->sendCurrentProgramName (newName.toStdString());

    editEngine (engine, [this, index, &newName] { engine.setProgramName (index, newName.toRawUTF8()); });

    // The current program's name lives in the edit buffer; any other is a bank slot.
    if (index != engine.getCurrentProgramIndex())
        userBankSaver.triggerAsyncUpdate();
}

juce::AudioProcessorEditor* ORNAudioProcessor::createEditor()
{
    lookAndFeel.makeDefault();

    auto* editor = new ORNAudioProcessorEditor (*this);

    // The framework's own title bar in the standalone program only adds its options dialog, and
    // the settings' AUDIO page now covers the audio device: the window takes the desktop's
    // native title bar like any other program.
    if (wrapperType == wrapperType_Standalone && juce::TopLevelWindow::getNumTopLevelWindows() == 1)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (0))
            window->setUsingNativeTitleBar (true);

    return editor;
}

//==============================================================================
void ORNAudioProcessor::createHostParameters()
{
    for (int i = 0; i < engine.getNumParameterEntries(); ++i)
    {
        const juce::ParameterID id (juce::String (i), 1);
        const juce::String name (engine.getParameterName (i));

        int numChoices = 0;
        const char* const* choices = engine.getParameterChoices (i, &numChoices);

        std::unique_ptr<juce::RangedAudioParameter> parameter;

        if (choices != nullptr && numChoices > 0)
        {
            juce::StringArray labels;
            for (int k = 0; k < numChoices; ++k)
                labels.add (choices[k]);

            parameter = std::make_unique<juce::AudioParameterChoice> (id, name, labels, engine.getParameterDefault (i));
        }
        else
        {
            // The start and legato times of the SoundFont player are milliseconds.
            const bool showsMilliseconds = i >= 84 && i <= 86;
            auto attributes = juce::AudioParameterIntAttributes()
                                  .withStringFromValueFunction ([showsMilliseconds] (int value, int)
                                  {
                                      return juce::String (value) + (showsMilliseconds ? " ms" : "");
                                  })
                                  .withValueFromStringFunction ([] (const juce::String& text)
                                  {
                                      return (int) std::lround (text.trim().getDoubleValue());
                                  });

            parameter = std::make_unique<OrnIntParameter> (id, name,
                                                               engine.getParameterMin (i),
                                                               engine.getParameterMax (i),
                                                               engine.getParameterDefault (i),
                                                               attributes);
        }

        parameter->addListener (this);
        addParameter (parameter.release());
    }
}

void ORNAudioProcessor::parameterValueChanged (int parameterIndex, float)
{
    // The value is read again from the parameter: a notification that arrives after the
    // parameter has moved on must write the newer value.
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[parameterIndex]);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getValue());
    const auto value = (int) range.snapToLegalValue (range.convertFrom0to1 (normalised));

    // A single value that the modules take at any sample: no guard, so that the host's
    // automation on its audio thread never waits and a screen that already holds the guard
    // cannot lock itself out.
    engine.setParameter (parameterIndex, value);

    // A switch to or from SOUNDFONT loads or releases the preset; from the host's audio thread
    // the library only takes note and loads on the message thread.
    if (parameterIndex == ork::param::extSource && soundFontLibrary != nullptr)
        soundFontLibrary->requestLoadCurrentAssignment();
}

void ORNAudioProcessor::currentProgramChanged()
{
    ++programChangeCount;

    // May run on the audio thread: the flags are all it touches of the host side.
    hostValuesStale = true;
    programChangeUnreported = true;

    if (soundFontLibrary != nullptr)
        soundFontLibrary->requestProgramChanged();
}

void ORNAudioProcessor::programListChanged()
{
    // The edit buffer may have been replaced as a whole (a program file, a received program).
    hostValuesStale = true;
}

void ORNAudioProcessor::syncHostParameters()
{
    if (hostValuesStale.exchange (false))
        refreshHostParameters (true);

    if (programChangeUnreported.exchange (false))
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

//==============================================================================
void ORNAudioProcessor::selectSoundFontPreset (const juce::String& file, int preset)
{
    if (soundFontLibrary != nullptr)
        soundFontLibrary->selectForCurrentProgram (file, preset);

    setExtSource (ork::param::externalSoundFont);
}

void ORNAudioProcessor::setExtSource (int source)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[ork::param::extSource]);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) source)));
    sendProgramParameter (ork::param::extSource);
}

juce::String ORNAudioProcessor::getExtSourceName() const
{
    const int source = engine.getParameter (ork::param::extSource);

    if (source == ork::param::externalInput)
        return "INPUT";

    if (source == ork::param::externalNoise)
        return "NOISE";

    if (soundFontLibrary != nullptr)
        if (const auto text = soundFontLibrary->getLoadStatusText(); text.isNotEmpty())
            return text;

    return "SOUNDFONT";
}

//==============================================================================
void ORNAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    loadMeasurer.reset (sampleRate, maximumExpectedSamplesPerBlock);

    engine.prepare (sampleRate);

    if (soundFontLibrary != nullptr)
        soundFontLibrary->getPlayerState().setSampleRate ((float) sampleRate);

    const bool supported = engine.isSampleRateSupported();

    if (! supported && sampleRateSupported.load())
        juce::Logger::writeToLog ("ORK8810: sample rate " + juce::String (sampleRate)
                                  + " Hz is not supported (22050 to 384000 Hz); the output stays silent");

    sampleRateSupported = supported;

    if (! (juce::exactlyEqual (engine.getNoiseLoopRate(), sampleRate) && ! engine.isNoiseLoopEmpty()))
        rebuildNoiseLoop (sampleRate);

    // Events kept from a busy block survive a new preparation: a lost note-off would hang.
    deferredMidi.ensureSize (deferredMidiBytes);
    queuedMidi.reserve (queueMidiBytes);
}

void ORNAudioProcessor::rebuildNoiseLoop (double rate)
{
    juce::AudioBuffer<float> recording;
    double sourceRate = 0.0;

    // An unreadable recording leaves the loop as it was, so the next preparation tries again.
    if (! OrnNoiseRecording::decode (recording, sourceRate))
        return;

    if (sourceRate > 0.0 && rate > 0.0)
    {
        std::vector<float> left, right;
        OrnNoiseRecording::resample (recording.getReadPointer (0), recording.getReadPointer (1),
                                     recording.getNumSamples(), sourceRate, rate, left, right);
        engine.setNoiseLoop (std::move (left), std::move (right), rate);
    }
    else
    {
        engine.clearNoiseLoop();
    }
}

void ORNAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    std::optional<juce::AudioProcessLoadMeasurer::ScopedTimer> timer;
    if (wrapperType != wrapperType_Standalone && n > 0)
        timer.emplace (loadMeasurer, n);

    {
        // The queued events are taken by exchanging the buffers: the host's buffer is never
        // written, and the lock is held for no more than the exchange.
        const juce::ScopedLock sl (midiQueueLock);
        midiQueue.swapWith (queuedMidi);
    }

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();

    for (int ch = numIn; ch < numOut; ++ch)
        buffer.clear (ch, 0, n);

    // A mono input feeds both sides of the voice's external source.
    if (numIn == 1 && numOut > 1 && n > 0)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    if (numOut == 0)
    {
        queuedMidi.events.clear();
        midi.clear();
        return;
    }

    const OrnEngine::EditLock::ScopedTryLockType guard (engine.getEditLock());

    if (! guard.isLocked())
    {
        for (int ch = 0; ch < numOut; ++ch)
            buffer.clear (ch, 0, n);

        deferBlockEvents (midi);
        queuedMidi.events.clear();
        midi.clear();
        return;
    }

    for (const auto event : deferredMidi)
        handleEvent (event.data, event.numBytes);

    deferredMidi.clear();

    float* left = buffer.getWritePointer (0);
    float* right = numOut >= 2 ? buffer.getWritePointer (1) : nullptr;
    const bool audible = sampleRateSupported.load (std::memory_order_relaxed);

    const auto renderSpan = [&] (int start, int count)
    {
        if (audible)
            engine.render (left + start, right != nullptr ? right + start : nullptr, count);
    };

    int prev = 0;

    forEachBlockEvent (midi, queuedMidi.events, [&] (int position, const juce::uint8* data, int size)
    {
        int split = (position / eventGrid) * eventGrid;

        if (split < prev)
            split = prev;
        else if (split > n)
            split = n;

        if (split > prev)
            renderSpan (prev, split - prev);

        handleEvent (data, size);
        prev = split;
    });

    if (prev < n)
        renderSpan (prev, n - prev);

    if (! audible)
        for (int ch = 0; ch < numOut; ++ch)
            buffer.clear (ch, 0, n);

    queuedMidi.events.clear();
    midi.clear();
}

void ORNAudioProcessor::deferBlockEvents (const juce::MidiBuffer& midi)
{
    bool full = false;

    forEachBlockEvent (midi, queuedMidi.events, [&] (int, const juce::uint8* data, int size)
    {
        // What does not fit the reserved room is dropped rather than allocating on the audio
        // thread; the events after it go too, so that none overtakes another.
        full = full || deferredMidi.data.size() + eventHeaderBytes + size > deferredMidiBytes;

        if (! full)
            deferredMidi.addEvent (data, size, 0);
    });
}

void ORNAudioProcessor::handleEvent (const juce::uint8* data, int size)
{
    if (size <= 0)
        return;

    if (data[0] != 0xF0)
        engine.handleMidi (data[0], size > 1 ? data[1] : 0, size > 2 ? data[2] : 0);
    else if (size >= 10)
        applyRemoteParameter (data, size);
}

void ORNAudioProcessor::applyRemoteParameter (const juce::uint8* data, int)
{
    if (data[1] != 0x05 || data[2] != 0x10 || data[3] != 0x01 || data[9] != 0xF7)
        return;

    unsigned int sum = 0;
    for (int i = 1; i <= 8; ++i)
        sum += data[i];

    if ((sum & 0xFF) != 0)
        return;

    const int module = data[4];
    const int index = data[5];
    int value = data[6] * 128 + data[7] - 8192;
    int global = -1;

    if (module == 0x7F)
    {
        global = index;
    }
    else
    {
        if (module >= OrnEngine::numModules)
            return;

        if (index >= engine.getModule (module)->getNumParameters())
            return;

        global = engine.getModuleBase (module) + index;
    }

    if (global < 0 || global >= engine.getNumParameterEntries())
        return;

    value = juce::jlimit (engine.getParameterMin (global), engine.getParameterMax (global), value);
    engine.setParameter (global, value);
}

void ORNAudioProcessor::queueShortMessage (int status, int data1, int data2)
{
    const juce::uint8 bytes[] = { (juce::uint8) status, (juce::uint8) data1, (juce::uint8) data2 };
    queueBytes (bytes, 3);
}

juce::MidiBuffer ORNAudioProcessor::takeQueuedMidi()
{
    // The empty queue that takes its place is sized before the lock, as every writer's is.
    int capacity = 0;
    {
        const juce::ScopedLock sl (midiQueueLock);
        capacity = midiQueue.capacity;
    }

    ReservedMidi fresh;
    fresh.reserve (capacity);
    {
        const juce::ScopedLock sl (midiQueueLock);
        midiQueue.swapWith (fresh);
    }

    return std::move (fresh.events);
}

void ORNAudioProcessor::queueMidiMessage (const juce::MidiMessage& message)
{
    queueBytes (message.getRawData(), message.getRawDataSize());
}

void ORNAudioProcessor::queueBytes (const juce::uint8* data, int size)
{
    // The audio thread takes the same lock, so nothing under it may allocate: a queue that is
    // too small is replaced by a larger one made outside the lock, and only the copy of its
    // events, into room already there, happens under it.
    const int needed = eventHeaderBytes + size;

    for (;;)
    {
        int capacity = 0;

        {
            const juce::ScopedLock sl (midiQueueLock);

            if (midiQueue.hasRoomFor (needed))
            {
                midiQueue.events.addEvent (data, size, 0);
                return;
            }

            capacity = midiQueue.capacity;
        }

        ReservedMidi larger;
        larger.reserve (juce::jmax (2 * capacity, capacity + needed, queueMidiBytes));

        {
            const juce::ScopedLock sl (midiQueueLock);

            // The audio thread may have exchanged the queue meanwhile; then try again.
            if (midiQueue.events.data.size() + needed <= larger.capacity)
            {
                larger.events.data.addArray (midiQueue.events.data);
                midiQueue.swapWith (larger);
            }
        }

        // The old storage is freed here, outside the lock.
    }
}

//==============================================================================
static_assert (PluginState::panelBlockSize == ZelPanelState::blockSize, "the state carries the panel's settings whole");

class ORNAudioProcessor::EditorResizeMessage final : public juce::CallbackMessage
{
public:
    explicit EditorResizeMessage (juce::AudioProcessorEditor& e) : editor (&e) {}

    void messageCallback() override
    {
        auto* e = editor.getComponent();
        auto* layout = dynamic_cast<OrnEditorLayout*> (e);

        if (layout == nullptr)
            return;

        // A touch layout keeps its own size.
        const auto screen = layout->getScreen();

        if (screen == OrnEditorLayout::Screen::landscape || screen == OrnEditorLayout::Screen::portrait)
            return;

        layout->setLayout (0, false);

        auto& owner = static_cast<ORNAudioProcessor&> (e->processor);
        int width = owner.editorWidth, height = owner.editorHeight;

        // The size comes from project data: one the screen cannot show (a damaged or foreign
        // state) gives way to the default, as when an editor opens.
        if (! OrnEditorRoom::fits (e, width, height))
            layout->computeDefaultSize (width, height);

        e->setBounds (e->getX(), e->getY(), width, height);
    }

private:
    juce::Component::SafePointer<juce::AudioProcessorEditor> editor;
};

void ORNAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    PluginState state;

    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());

        if (snapshotActive)
            state.programChunk = savedProgramChunk;
        else
            ProgramChunk::write (state.programChunk.data(), engine.getEditBuffer());

        engine.writeSystemSettingsChunk (state.settingsChunk.data(), (int) state.settingsChunk.size());
        state.program = snapshotActive ? savedProgramIndex : engine.getCurrentProgramIndex();
    }

    if (auto* editor = getActiveEditor())
    {
        if (auto* layout = dynamic_cast<OrnEditorLayout*> (editor))
        {
            editorWidth = editor->getWidth();
            editorHeight = editor->getHeight();
            editorLayout = OrnEditorLayout::layoutOf (layout->getScreen());
        }
    }

    state.editorWidth = editorWidth;
    state.editorHeight = editorHeight;
    state.editorLayout = editorLayout;

    if (soundFontLibrary != nullptr)
        state.soundFontAssignments = soundFontLibrary->assignmentsWithEditToJson();

    state.lcdContrast = getLcdContrast();
    state.panel = panelState.getSettingsBlock();
    state.editViewSelected = isEditViewSelected();

    PluginStateWriter::write (state, destData);
}

void ORNAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    PluginState state;
    const auto verdict = PluginStateReader::read (data, sizeInBytes, state);

    if (verdict == PluginStateReader::Verdict::foreign)
        return;

    ++reloadCounter;

    if (verdict != PluginStateReader::Verdict::usable)
        return;

    if (snapshotActive)
    {
        // A tutorial is playing its own program: the restored one is what comes back after it.
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        savedProgramChunk = state.programChunk;
        std::memcpy (savedEditBuffer.bytes, state.programChunk.data() + ProgramChunk::headerSize, (size_t) ProgramRecord::size);
        savedProgramIndex = state.program;
        return;
    }

    const auto panel = state.panel.value_or (ZelPanelState::getDefaultSettingsBlock());

    if (! panelState.readSettingsBlock (panel.data(), (int) panel.size()))
    {
        const auto defaults = ZelPanelState::getDefaultSettingsBlock();
        panelState.readSettingsBlock (defaults.data(), (int) defaults.size());
    }

    setEditViewSelected (state.editViewSelected);
    setLcdContrast (state.lcdContrast);

    editorLayout = state.editorLayout;
    editorWidth = state.editorWidth;
    editorHeight = state.editorHeight;

    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        engine.readSystemSettingsChunk (state.settingsChunk.data(), (int) state.settingsChunk.size());

        // The saved edits go on top of the program they were made to.
        engine.selectProgram (state.program);
        engine.readProgramChunk (state.programChunk.data(), (int) state.programChunk.size());
    }

    // Every parameter is sent, changed or not: the host takes the restored state as a whole.
    // The program's number reaches the host with the next timer tick.
    hostValuesStale = false;
    refreshHostParameters (false);

    if (soundFontLibrary != nullptr)
    {
        if (state.soundFontAssignments.has_value())
            soundFontLibrary->restoreAssignmentsWithEdit (*state.soundFontAssignments);

        soundFontLibrary->loadCurrentAssignment();
    }

    if (auto* editor = getActiveEditor(); dynamic_cast<OrnEditorLayout*> (editor) != nullptr)
        (new EditorResizeMessage (*editor))->post();
}

void ORNAudioProcessor::refreshHostParameters (bool onlyChanged)
{
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto& range = ranged->getNormalisableRange();
        const auto value = range.snapToLegalValue ((float) engine.getParameter (parameter->getParameterIndex()));

        if (onlyChanged && juce::exactlyEqual (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getValue()))), value))
            continue;

        ranged->setValueNotifyingHost (range.convertTo0to1 (value));
    }
}

//==============================================================================
void ORNAudioProcessor::saveEditBufferSnapshot (int factoryIndex, const void* record, int recordSize)
{
    if (snapshotActive)
        return;

    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());

    savedEditBuffer = engine.getEditBuffer();
    savedProgramIndex = engine.getCurrentProgramIndex();
    ProgramChunk::write (savedProgramChunk.data(), savedEditBuffer);
    snapshotActive = true;
    engine.setWriteProtected (true);

    ProgramRecord tutorialProgram;

    if (record != nullptr && recordSize >= ProgramRecord::size)
    {
        std::memcpy (tutorialProgram.bytes, record, (size_t) ProgramRecord::size);
        engine.loadEditBuffer (tutorialProgram);
    }
    else if (OrnEngine::getMigratedFactoryProgram (factoryIndex, tutorialProgram))
    {
        // The factory table keeps its programs in the old layout; play them as the bank does.
        engine.loadEditBuffer (tutorialProgram);
    }

    hostValuesStale = true;
}

void ORNAudioProcessor::restoreEditBufferSnapshot()
{
    if (! snapshotActive)
        return;

    const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());

    engine.setWriteProtected (false);
    engine.loadEditBuffer (savedEditBuffer);
    engine.setCurrentProgramIndex (savedProgramIndex);
    snapshotActive = false;
}

//==============================================================================
void ORNAudioProcessor::programChanged (int)
{
    userBankSaver.triggerAsyncUpdate();
}

void ORNAudioProcessor::programStored (int program)
{
    // The SoundFont choice travels with the edit buffer into the slot it is stored to.
    if (soundFontLibrary != nullptr)
        soundFontLibrary->programStored (program, getCurrentProgram());

    userBankSaver.triggerAsyncUpdate();
}

//==============================================================================
juce::MemoryBlock ORNAudioProcessor::getFactoryBankFile()
{
    int size = 0;
    const auto* data = getEmbeddedResource ("FactoryPreset_ork8kbank", size);
    return { data, (size_t) size };
}

juce::File ORNAudioProcessor::getDataFolder()
{
    return OrnDataFolder::get();
}

juce::File ORNAudioProcessor::getSystemSettingsFile()
{
    return getDataFolder().getChildFile ("SystemSettings.xml");
}

void ORNAudioProcessor::migrateDataFolder()
{
    // Instances of one process take turns, and a move that failed is tried again at the next
    // start rather than by every instance of this one: each try copies up to the file that
    // does not fit, and the player is told once.
    static juce::CriticalSection lock;
    static juce::StringArray failedFolders;
    const juce::ScopedLock sl (lock);
    const auto legacy = OrnDataFolder::getLegacyFolder().getFullPathName();

    if (failedFolders.contains (legacy))
        return;

    const auto moved = OrnDataFolder::migrateLegacyFolder();

    if (moved.wasOk())
        return;

    failedFolders.add (legacy);
    addStartupNotice (TRANS ("Old Data Folder Not Moved"),
                      TRANS ("Not every file of the data folder of an earlier version could be moved into the new one. "
                             "What was not moved stays in \"%f\", nothing of it deleted; the next start tries again.")
                              .replace ("%f", OrnDataFolder::getLegacyFolder().getFullPathName())
                          + "\n\n" + moved.getErrorMessage());
}

void ORNAudioProcessor::removeInterruptedSaves()
{
    OrnInterruptedSaves::removeLeftovers (getDataFolder(),
                                          { userBank.getUserBankFile().getFileName(), getSystemSettingsFile().getFileName(),
                                            UpdateCheck::getSettingsLocation().getFileName(),
                                            OrnSoundFontLibrary::getFavouritesFile().getFileName(),
                                            OrnSoundFontLibrary::getLegacyAssignmentsFile().getFileName(),
                                            "qz.png", "mirat.png" });
}

void ORNAudioProcessor::noteDamagedBank (const OrnUserBank::DamagedBank& damage)
{
    juce::String message;

    if (damage.fromKeptCopy)
        message = TRANS ("The user bank was missing: its first %n programs were taken from the copy of it kept as \"%f\" when it was found damaged.")
                      .replace ("%n", juce::String (damage.intactPrograms))
                      .replace ("%f", damage.keptAs.getFileName());
    else if (damage.intactPrograms >= OrnEngine::numPrograms)
        message = TRANS ("The user bank was cut short after its programs: all of them were kept, but the SoundFont choices stored with them could not be read.");
    else if (damage.intactPrograms > 0)
        message = TRANS ("The user bank was cut short: its first %n programs were kept, and the others are factory programs again.")
                      .replace ("%n", juce::String (damage.intactPrograms));
    else
        message = TRANS ("The user bank could not be read: the factory programs were loaded in its place.");

    // The alert holds a few lines: why the save failed goes to the log.
    if (damage.writeBackFailure.isNotEmpty())
        message << "\n\n" << TRANS ("They could not be saved yet (is the disk full?): the damaged file stays in place, and the next start tries again.");
    else if (damage.keptAs != juce::File() && ! damage.fromKeptCopy)
        message << "\n\n" << TRANS ("The damaged file was kept as \"%f\" in the data folder.").replace ("%f", damage.keptAs.getFileName());

    addStartupNotice (TRANS ("User Bank Damaged"), message);
}

void ORNAudioProcessor::noteUnsavedBank()
{
    addStartupNotice (TRANS (OrnBankChange::notSavedTitle),
                      OrnBankChange::failureMessage (unsavedChangesWhat, userBank.getUserBankFile(), TRANS (keptInMemoryMessage)));
}

void ORNAudioProcessor::bankSaveFinished (bool saved)
{
    // After a failure that the caller has said, the later save still tries, but quietly.
    userBankSaver.failureSaid = ! saved;

    if (saved)
    {
        userBankSaver.cancelPendingUpdate();
        userBankSaver.unsaved = false;
    }
}

void ORNAudioProcessor::UserBankSaver::finished (bool saved)
{
    unsaved = ! saved;

    if (saved)
    {
        failureSaid = false;
        return;
    }

    if (! std::exchange (failureSaid, true))
        owner.noteUnsavedBank();
}

void ORNAudioProcessor::UserBankSaver::saveAtQuit()
{
    if (isUpdatePending() || unsaved)
    {
        cancelPendingUpdate();
        unsaved = owner.userBank.save().failed();
    }
}

void ORNAudioProcessor::noteUnreadableFile (const juce::String& title, const juce::String& file, const juce::String& reason,
                                            const juce::String& consequence)
{
    addStartupNotice (title, TRANS ("\"%f\" in the data folder could not be opened (%r).").replace ("%f", file).replace ("%r", reason)
                                 + "\n\n" + consequence);
}

void ORNAudioProcessor::noteDataFolderProblem()
{
    if (const auto made = OrnDataFolder::create(); made.failed())
        addStartupNotice (TRANS ("Data Folder Missing"),
                          made.getErrorMessage() + "\n\n" + TRANS ("Nothing can be saved: changes last only until the instrument closes."));
}

void ORNAudioProcessor::addStartupNotice (const juce::String& title, const juce::String& message)
{
    startupNotices.push_back ({ title, message });
}

std::optional<ORNAudioProcessor::StartupNotice> ORNAudioProcessor::takeStartupNotice()
{
    if (startupNotices.empty())
        return std::nullopt;

    auto notice = std::move (startupNotices.front());
    startupNotices.pop_front();
    return notice;
}

bool ORNAudioProcessor::loadSystemSettings()
{
    const auto file = getSystemSettingsFile();
    std::unique_ptr<juce::XmlElement> xml;
    juce::String reason;
    const auto status = OrnTextFile::readXml (file, xml, &reason);
    const bool toldBefore = systemSettingsUnreadable.isNotEmpty();
    systemSettingsUnreadable.clear();

    if (status == OrnTextFile::Status::unreadable)
    {
        // The player's settings are there: the defaults apply now, and no save replaces them.
        systemSettingsUnreadable = reason.isNotEmpty() ? reason : juce::String ("it could not be opened");

        if (! toldBefore)
            noteUnreadableFile (TRANS ("Settings Not Read"), file.getFileName(), systemSettingsUnreadable,
                                TRANS ("The default settings apply, and nothing is saved over the file until a later start reads it."));

        return false;
    }

    if (status != OrnTextFile::Status::ok)
    {
        // The next save writes the defaults; the damaged file stays for the user to look at,
        // and while it cannot be moved aside, nothing is saved over it.
        if (status == OrnTextFile::Status::damaged && OrnTextFile::setAside (file, "system settings") == juce::File())
            systemSettingsUnreadable = "it is damaged and could not be set aside";

        return false;
    }

    const auto textOf = [&xml] (const char* name) -> juce::String
    {
        if (const auto* child = xml->getChildByName (name))
            return child->getAllSubText();

        return {};
    };

    if (const auto sync = textOf ("IcloudSyncEnabled"); sync.isNotEmpty())
        icloudSyncEnabled = sync.getIntValue() != 0;

    const auto location = textOf ("PresetSaveLocation");

    for (int i = 0; i < numSaveLocations; ++i)
        if (location == saveLocationNames[i])
            setStorageLocation (i);

    for (const auto& piece : juce::StringArray::fromTokens (textOf ("SeenTutorials"), ",", {}))
        addSeenTutorial (piece.trim());

    // Older versions kept only a flag for the first tutorial.
    if (const auto completed = textOf ("TutorialCompleted"); completed.isNotEmpty() && completed.getIntValue() != 0)
        addSeenTutorial ("first-run");

    return true;
}

namespace
{
// Written once by the standalone program as it starts, read on the message thread after.
std::function<void()>& standaloneStateSaver()
{
    static std::function<void()> saver;
    return saver;
}
} // namespace

void ORNAudioProcessor::setStandaloneStateSaver (std::function<void()> saver)
{
    standaloneStateSaver() = std::move (saver);
}

void ORNAudioProcessor::saveStateIfStandalone()
{
    if (const auto& saver = standaloneStateSaver())
        saver();
}

juce::Result ORNAudioProcessor::saveSystemSettings() const
{
    const auto file = getSystemSettingsFile();

    if (systemSettingsUnreadable.isNotEmpty())
        return juce::Result::fail (TRANS ("\"%f\" could not be opened at the start (%r), so nothing is saved over it.")
                                       .replace ("%f", file.getFileName())
                                       .replace ("%r", systemSettingsUnreadable));

    juce::XmlElement root ("OrnSettings");
    root.createNewChildElement ("IcloudSyncEnabled")->addTextElement (icloudSyncEnabled ? "1" : "0");
    root.createNewChildElement ("PresetSaveLocation")->addTextElement (getStorageLocationName (saveLocation));
    root.createNewChildElement ("SeenTutorials")->addTextElement (seenTutorials.joinIntoString (","));

    if (! root.writeTo (file))
        return juce::Result::fail (TRANS ("\"%f\" could not be written in the data folder \"%d\".")
                                       .replace ("%f", file.getFileName())
                                       .replace ("%d", file.getParentDirectory().getFullPathName()));

    return juce::Result::ok();
}

void ORNAudioProcessor::keepSystemSettings()
{
    const auto saved = saveSystemSettings();

    if (saved.wasOk())
        return;

    juce::Logger::writeToLog ("ORK8810: " + saved.getErrorMessage());

    if (! std::exchange (systemSettingsFailureTold, true))
        addStartupNotice (TRANS ("Settings Not Saved"), saved.getErrorMessage());
}

void ORNAudioProcessor::addSeenTutorial (const juce::String& id)
{
    if (id.isNotEmpty())
        seenTutorials.addIfNotAlreadyThere (id);
}

void ORNAudioProcessor::setStorageLocation (int location)
{
    // The location indexes the name table when the settings are written: refuse what it
    // cannot name.
    if (location < 0 || location >= numSaveLocations)
        return;

    saveLocation = location;

    if (cloudManager != nullptr)
        cloudManager->selectProvider (location);

    // The bank and the SoundFont choices stored with it stay where they are, and so does a pick
    // not yet stored: only the library's files are looked up again, and what plays with them.
    if (soundFontLibrary != nullptr)
    {
        soundFontLibrary->loadFavourites();
        soundFontLibrary->rescan();
        soundFontLibrary->loadCurrentAssignment();
    }
}

juce::String ORNAudioProcessor::getStorageLocationName (int location)
{
    if (location < 0 || location >= numSaveLocations)
        return saveLocationNames[0];

    return saveLocationNames[location];
}

juce::String ORNAudioProcessor::getVersionText() const
{
    static const char* const wrapperNames[] = { "Undefined", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity", "LV2" };
    const auto type = (int) wrapperType;
    const juce::String wrapper = type >= 0 && type < (int) std::size (wrapperNames) ? wrapperNames[type] : "";

    return "VER. " JucePlugin_VersionString " " + wrapper;
}

//==============================================================================
juce::String ORNAudioProcessor::getLocalisationName (const juce::String& language)
{
    return language.substring (0, 2).equalsIgnoreCase ("ja") ? "ja_JP" : "en_US";
}

bool ORNAudioProcessor::installLocalisation (const juce::String& language)
{
    const auto name = getLocalisationName (language);
    juce::String text;

   #if JUCE_DEBUG
    // While developing, the texts in the source tree win, so a translation can be tried
    // without rebuilding; a release build reads only what it carries.
    const auto developmentFile = juce::File (ORK_LOCALISED_STRINGS_DIR).getChildFile (name + ".txt");

    if (developmentFile.existsAsFile())
        text = developmentFile.loadFileAsString();
   #endif

    if (text.isEmpty())
    {
        int size = 0;

        if (const char* data = getEmbeddedResource ((name + "_txt").toRawUTF8(), size); data != nullptr)
            text = juce::String::fromUTF8 (data, size);
    }

    if (text.isEmpty())
        return false;

    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (text, false));
    return true;
}

void ORNAudioProcessor::loadLocalisation()
{
    installLocalisation (juce::SystemStats::getDisplayLanguage());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ORNAudioProcessor();
}

//==============================================================================
struct ORNAudioProcessor::ReleaseReceiverMessage : juce::CallbackMessage
{
    explicit ReleaseReceiverMessage (ORNAudioProcessor& p) : processor (p), alive (p.remoteAlive) {}

    void messageCallback() override
    {
        if (alive->load() && processor.remoteLink != nullptr)
            processor.remoteLink->releaseFinishedReceiver();
    }

    ORNAudioProcessor& processor;
    std::shared_ptr<std::atomic<bool>> alive;
};

struct ORNAudioProcessor::ReleaseSenderMessage : juce::CallbackMessage
{
    explicit ReleaseSenderMessage (ORNAudioProcessor& p) : processor (p), alive (p.remoteAlive) {}

    void messageCallback() override
    {
        if (alive->load() && processor.remoteLink != nullptr)
            processor.remoteLink->releaseFinishedSender();
    }

    ORNAudioProcessor& processor;
    std::shared_ptr<std::atomic<bool>> alive;
};

void ORNAudioProcessor::createRemoteLink (RemotePortsFactory makePorts)
{
    // The link exists before any input is opened, and inputs are closed before it goes, so the
    // MIDI input thread always finds it.
    RemoteMidiPorts::Handler handler = [this] (const juce::String& source, const juce::MidiMessage& message)
    {
        if (remoteLink != nullptr)
            remoteLink->handleIncomingMessage (source, message);
    };

    if (makePorts)
        remotePorts = makePorts (std::move (handler));
    else
        remotePorts = std::make_unique<OrnRemoteMidiPorts> (std::move (handler));

    RemoteDeviceLink::Services services;
    services.queueShortMessage = [this] (int status, int data1, int data2) { queueShortMessage (status, data1, data2); };
    services.postReceiverRelease = [this] { (new ReleaseReceiverMessage (*this))->post(); };
    services.postSenderRelease = [this] { (new ReleaseSenderMessage (*this))->post(); };

    remoteLink = std::make_unique<RemoteDeviceLink> (engine, *remotePorts, std::move (services), RemoteDeviceLink::Timing {});

    if (wrapperType == wrapperType_Standalone)
        deviceListConnection = juce::MidiDeviceListConnection::make ([this] { midiDevicesChanged(); });
}

void ORNAudioProcessor::destroyRemoteLink()
{
    remoteAlive->store (false);
    deviceListConnection.reset();

    if (remotePorts != nullptr)
    {
        remotePorts->closeListeningInputs();
        remotePorts->closeRemoteInput();
    }

    remoteLink.reset();
    remotePorts.reset();
}

void ORNAudioProcessor::setRemoteDevice (const juce::String& outputIdentifier)
{
    remoteLink->setRemoteDevice (outputIdentifier);
}

juce::String ORNAudioProcessor::getRemoteDevice() const
{
    return remoteLink->getRemoteDevice();
}

bool ORNAudioProcessor::isRemoteConnected() const
{
    return remoteLink->isConnected();
}

void ORNAudioProcessor::sendProgramParameter (int index)
{
    if ((unsigned int) index < (unsigned int) OrnEngine::numParameters)
        remoteLink->sendProgramParameter (index);
}

void ORNAudioProcessor::sendSystemSetting (int index)
{
    if ((unsigned int) index < (unsigned int) OrnEngine::numSystemSettings)
        remoteLink->sendSystemSetting (index);
}

void ORNAudioProcessor::sendToRemoteDevice (const juce::MidiMessage& message)
{
    remoteLink->sendToRemoteDevice (message);
}

void ORNAudioProcessor::sendCurrentProgramName()
{
    std::string name;
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        name = engine.getRawProgramName (engine.getCurrentProgramIndex());
    }
    remoteLink->sendCurrentProgramName (name);
}

void ORNAudioProcessor::receivePrograms (int mode, TransferProgressCallback callback)
{
    remoteLink->receivePrograms (mode, std::move (callback));
}

void ORNAudioProcessor::sendPrograms (int mode, TransferProgressCallback callback)
{
    remoteLink->sendPrograms (mode, std::move (callback));
}

void ORNAudioProcessor::cancelSend()
{
    remoteLink->cancelSend();
}

void ORNAudioProcessor::cancelReceive()
{
    remoteLink->cancelReceive();
}

void ORNAudioProcessor::midiDevicesChanged()
{
    remoteLink->midiDevicesChanged();
}
