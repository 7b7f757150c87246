#include "ORNAudioProcessor.h"

#include "OrnEmbeddedResources.h"
#include "OrnCore.h"
#include "OrnFX.h"
#include "OrnNoiseRecording.h"
#include "storage/OrnDataFolder.h"

#include <cmath>
#include <optional>

namespace
{
// Events are applied at the start of the 16-sample step in which they fall.
constexpr int eventGrid = 16;

// Room for the MIDI of blocks that found the engine busy: several thousand short messages.
constexpr int deferredMidiBytes = 32768;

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
ORNAudioProcessor::ORNAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                // Active from the start: some hosts give an instrument whose
                                // output bus is inactive no channels at all, and it stays mute.
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    createHostParameters();

    cloudManager = std::make_unique<bxjuce::BxCloudStorageManager>();

    migrateDataFolder();
    loadSystemSettings();
    loadLocalisation();

    soundFontLibrary = std::make_unique<OrnSoundFontLibrary> (engine);
    engine.getVoice().attachSoundFontPlayer (&soundFontLibrary->getPlayerState());
    soundFontLibrary->getPlayerState().setPitchRatio (engine.getVoice().getTuning() * (1.0f / 440.0f));
    engine.getVoice().updateSoundFontLevels();

    auto& desktop = juce::Desktop::getInstance();
    desktop.setDefaultLookAndFeel (&lookAndFeel);

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i))
            c->sendLookAndFeelChange();

    engine.addListener (this);

    editEngine (engine, [this] { engine.selectProgram (0); });
}

ORNAudioProcessor::~ORNAudioProcessor()
{
    engine.removeListener (this);

    engine.getVoice().attachSoundFontPlayer (nullptr);
    engine.getVoice().updateSoundFontLevels();
    soundFontLibrary.reset();

    cloudManager.reset();

    auto& desktop = juce::Desktop::getInstance();

    if (&desktop.getDefaultLookAndFeel() == &lookAndFeel)
        desktop.setDefaultLookAndFeel (nullptr);
}

//==============================================================================
int ORNAudioProcessor::getCurrentProgram()
{
    return engine.getCurrentProgramIndex();
}

void ORNAudioProcessor::setCurrentProgram (int index)
{
    if ((unsigned int) index < (unsigned int) OrnEngine::numPrograms)
        editEngine (engine, [this, index] { engine.selectProgram (index); });
}

const juce::String ORNAudioProcessor::getProgramName (int index)
{
    if ((unsigned int) index < (unsigned int) OrnEngine::numPrograms)
        return engine.getProgramName (index);

    return {};
}

void ORNAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if ((unsigned int) index < (unsigned int) OrnEngine::numPrograms)
        editEngine (engine, [this, index, &newName] { engine.setProgramName (index, newName.toRawUTF8()); });
}

juce::AudioProcessorEditor* ORNAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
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
            // The start and legato times are stored in tens of milliseconds and shown in
            // milliseconds; text typed into a host is read back the same way.
            const bool showsTenMilliseconds = i >= 84 && i <= 86;
            auto attributes = juce::AudioParameterIntAttributes()
                                  .withStringFromValueFunction ([showsTenMilliseconds] (int value, int)
                                  {
                                      return showsTenMilliseconds ? juce::String (value * 10) + " ms" : juce::String (value);
                                  })
                                  .withValueFromStringFunction ([showsTenMilliseconds] (const juce::String& text)
                                  {
                                      const auto number = text.trim().getDoubleValue();
                                      return (int) std::lround (showsTenMilliseconds ? number / 10.0 : number);
                                  });

            parameter = std::make_unique<juce::AudioParameterInt> (id, name,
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
    if (parameterIndex == 8 && soundFontLibrary != nullptr)
        soundFontLibrary->requestLoadCurrentAssignment();
}

void ORNAudioProcessor::currentProgramChanged()
{
    ++programChangeCount;

    if (soundFontLibrary != nullptr)
        soundFontLibrary->requestProgramChanged();
}

void ORNAudioProcessor::programStored (int program)
{
    if (soundFontLibrary != nullptr)
        soundFontLibrary->programStored (program, getCurrentProgram());
}

//==============================================================================
void ORNAudioProcessor::selectSoundFontPreset (const juce::String& file, int preset)
{
    if (soundFontLibrary != nullptr)
        soundFontLibrary->selectForCurrentProgram (file, preset);

    setExtSource (2);
}

void ORNAudioProcessor::setExtSource (int source)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[8]);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) source)));
}

juce::String ORNAudioProcessor::getExtSourceName() const
{
    const int source = engine.getParameter (8);

    if (source == 0)
        return "INPUT";

    if (source == 1)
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

    const juce::ScopedLock sl (midiQueueLock);
    midiQueue.ensureSize (deferredMidiBytes);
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
        const juce::ScopedLock sl (midiQueueLock);

        for (const auto event : midiQueue)
            midi.addEvent (event.data, event.numBytes, 0);

        midiQueue.clear();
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
        midi.clear();
        return;
    }

    const OrnEngine::EditLock::ScopedTryLockType guard (engine.getEditLock());

    if (! guard.isLocked())
    {
        for (int ch = 0; ch < numOut; ++ch)
            buffer.clear (ch, 0, n);

        deferBlockEvents (midi);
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

    for (const auto event : midi)
    {
        int split = (event.samplePosition / eventGrid) * eventGrid;

        if (split < prev)
            split = prev;
        else if (split > n)
            split = n;

        if (split > prev)
            renderSpan (prev, split - prev);

        handleEvent (event.data, event.numBytes);
        prev = split;
    }

    if (prev < n)
        renderSpan (prev, n - prev);

    if (! audible)
        for (int ch = 0; ch < numOut; ++ch)
            buffer.clear (ch, 0, n);

    midi.clear();
}

void ORNAudioProcessor::deferBlockEvents (const juce::MidiBuffer& midi)
{
    // Each stored event costs its time stamp and byte count besides its bytes. What does not
    // fit the reserved room is dropped rather than allocating on the audio thread.
    constexpr int eventHeader = (int) (sizeof (juce::int32) + sizeof (juce::uint16));

    for (const auto event : midi)
    {
        if (deferredMidi.data.size() + eventHeader + event.numBytes > deferredMidiBytes)
            break;

        deferredMidi.addEvent (event.data, event.numBytes, 0);
    }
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
    const juce::ScopedLock sl (midiQueueLock);
    midiQueue.addEvent (bytes, 3, 0);
}

void ORNAudioProcessor::queueMidiMessage (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (midiQueueLock);
    midiQueue.addEvent (message, 0);
}

//==============================================================================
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
    OrnDataFolder::migrateLegacyFolder();
}

bool ORNAudioProcessor::loadSystemSettings()
{
    const auto xml = juce::XmlDocument::parse (getSystemSettingsFile());

    if (xml == nullptr)
        return false;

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

bool ORNAudioProcessor::saveSystemSettings() const
{
    juce::XmlElement root ("OrnSettings");
    root.createNewChildElement ("IcloudSyncEnabled")->addTextElement (icloudSyncEnabled ? "1" : "0");
    root.createNewChildElement ("PresetSaveLocation")->addTextElement (getStorageLocationName (saveLocation));
    root.createNewChildElement ("SeenTutorials")->addTextElement (seenTutorials.joinIntoString (","));

    return root.writeTo (getSystemSettingsFile());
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

    if (soundFontLibrary != nullptr)
    {
        soundFontLibrary->loadLegacyAssignments();
        soundFontLibrary->loadFavourites();
        soundFontLibrary->rescan();
        soundFontLibrary->programChanged();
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
