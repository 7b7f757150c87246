#pragma once

#include <juce_core/juce_core.h>

#include "AnalogWarmUp.h"
#include "OrnManagerListener.h"
#include "OutputShelf.h"
#include "ParameterId.h"
#include "ProgramChunk.h"
#include "ProgramRecord.h"
#include "RampManager.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class OrnFX;
class OrnCore;
class OrnMasterEQ;

/** Note name of a semitone number: "C0" for 0, "C#+1" for 13, "B-1" for -1. */
juce::String noteNameText (int semitone);

/** The synthesizer without host or user interface: the six sound modules (voice, exciter,
    doubling, delay, reverb, master equaliser), the 128-program bank and its edit buffer, the 31
    system settings, MIDI and NRPN input, the per-sample render loop and the change notifications.

    Threading contract. The engine takes no lock around its bank, edit buffer, settings or modules.
    Instead it offers one edit guard, getEditLock():
    - every writer that is not the audio thread (screens, file and transfer flows, host state,
      the remote's MIDI input thread) holds the guard while it calls into the engine, including
      the listener broadcasts of notifyRemoteConnected() and the like;
    - the audio callback only tries the guard (ScopedTryLockType); when it fails, it renders that
      block as silence and keeps the block's MIDI for the next one, so it never waits;
    - ramps started from the message thread are therefore covered by the same guard;
    - addListener() and removeListener() take the guard themselves: do not call them while you
      hold it, nor from inside a listener callback.
    Pending parameter changes (dispatchPendingChanges) need no guard: their flags are atomic. */
class OrnEngine
{
public:
    static constexpr int numPrograms = 128;
    static constexpr int numParameters = ProgramRecord::numParameters;
    static_assert (ork::param::numParameters == numParameters, "every byte of a record has its name");
    static constexpr int numModules = 6;
    static constexpr int numSystemSettings = 31;
    static constexpr int numFactoryPrograms = 31;
    static constexpr int bankSize = numPrograms * ProgramRecord::size;
    static constexpr double minSampleRate = 22050.0;
    static constexpr double maxSampleRate = 384000.0;

    enum SystemSetting
    {
        outputLevel = 0, tuning, breathController, glideController, vibratoController,
        receiveProgramChange, knobMode, breathSmoothingType, breathSmoothingValue,
        allPassFrequency, allPassResonance, allPassGain, bandPassFrequency, bandPassBandwidth,
        bandPassGain, breathVcfAmount, transpose, bypassExciter, bypassDoubling, bypassDelay,
        bypassReverb, vibratoReturn, vibratoSmoothing, bendAsVibrato, vibratoDepth, glideDepth,
        auxInLevel, oversampling, analog, noise, breathCurve
    };

    using EditLock = juce::SpinLock;

    OrnEngine();
    ~OrnEngine();

    EditLock& getEditLock() noexcept { return editLock; }

    //==============================================================================
    // Programs

    void selectProgram (int n);
    void setCurrentProgramIndex (int n);
    int getCurrentProgramIndex() const noexcept { return currentProgram.load (std::memory_order_relaxed); }

    /** Loads a record into the edit buffer and the modules; the current index and the bank stay. */
    void loadEditBuffer (const ProgramRecord& record);

    /** Copies the edit buffer into slot n and tells the listeners. False, with nothing
        written and nobody told, while the bank is write-protected or n is no slot. */
    bool storeProgram (int n);

    /** Replaces slot n silently, unless write-protected. */
    void setProgramRecord (int n, const ProgramRecord& record);

    void setWriteProtected (bool shouldProtect) noexcept { writeProtected = shouldProtect ? 1 : 0; }
    bool isWriteProtected() const noexcept { return writeProtected != 0; }

    /** Replaces the whole bank (bankSize bytes) silently; ignores the write protection. */
    void setBank (const void* bytes);

    /** Exchanges two slots and selects b, which then holds the former program a. */
    void swapPrograms (int a, int b);

    bool isEditBufferModified() const noexcept;

    /** The name for display: the edit buffer's for the current program, else the slot's;
        the stored byte 0xA5 reads as the yen sign. */
    juce::String getProgramName (int n) const;

    /** A record's name as getProgramName shows it. */
    static juce::String nameOf (const ProgramRecord& record);

    /** The same name bytes up to the NUL, unconverted. */
    std::string getRawProgramName (int n) const;

    /** Stores a UTF-8 name of at most 10 bytes, the yen sign as the single byte 0xA5. */
    void setProgramName (int n, const char* utf8Name);

    const ProgramRecord& getProgramRecord (int n) const noexcept { return bank[n]; }
    const ProgramRecord& getEditBuffer() const noexcept { return editBuffer; }
    const uint8_t* getBankData() const noexcept { return bank[0].bytes; }

    /** One of the built-in factory records as stored (before migration), or nullptr. */
    static const ProgramRecord* getFactoryProgram (int i) noexcept;

    /** Factory record i in the layout the voice plays (migrated), for code that loads a factory
        program directly rather than through the bank; false for an index outside 0..30. */
    static bool getMigratedFactoryProgram (int i, ProgramRecord& result) noexcept;

    //==============================================================================
    // Parameters

    /** Writes edit-buffer byte i and the module, and raises the parameter's pending flag. The
        module keeps its value in its own range. */
    void setParameter (int i, int value);
    void setModuleParameter (int module, int local, int value);
    int getParameter (int i) const;
    int getModuleParameter (int module, int local) const;

    const char* getParameterName (int i) const;
    int getParameterMin (int i) const;
    int getParameterMax (int i) const;
    int getParameterDefault (int i) const;
    const char* const* getParameterChoices (int i, int* count) const;

    /** The choice label of the current value, or the value in decimal. */
    juce::String getParameterText (int i) const;

    OrnFX* getModule (int m) const noexcept { return modules[(size_t) m].get(); }
    OrnCore& getVoice() const noexcept { return *voice; }
    OrnMasterEQ& getMasterEQ() const noexcept;
    int getModuleBase (int m) const noexcept { return moduleBase[m]; }
    int getGlobalParameterIndex (int m, int local) const noexcept { return moduleBase[m] + local; }
    int getNumParameterEntries() const noexcept { return numEntries; }
    ParameterMapEntry getParameterMapEntry (int i) const noexcept { return parameterMap[(size_t) i]; }
    double getSampleRate() const;

    /** Raises the pending flag of parameter i, for writers that fill the edit buffer and the
        module themselves. */
    void markParameterChanged (int i) noexcept { pendingFlags[i].store (1, std::memory_order_release); }

    //==============================================================================
    // System settings

    /** Stores a setting (an out-of-range value becomes the default), applies it to the modules
        and tells the listeners. */
    void setSystemSetting (int i, float value);
    float getSystemSetting (int i) const noexcept { return settings[i]; }

    static const SystemSettingSpec& getSystemSettingSpec (int i) noexcept;
    static float getSystemSettingMin (int i) noexcept { return getSystemSettingSpec (i).minimum; }
    static float getSystemSettingMax (int i) noexcept { return getSystemSettingSpec (i).maximum; }
    static float getSystemSettingDefault (int i) noexcept { return getSystemSettingSpec (i).defaultValue; }
    static float getSystemSettingScale (int i) noexcept { return getSystemSettingSpec (i).scale; }
    static juce::String getSystemSettingName (int i) { return getSystemSettingSpec (i).name; }

    /** The label of a controller number 0..96 ("02:BREATH", "03", "AFT TOUCH"). */
    static juce::String getControllerName (int controller);

    juce::String getSystemSettingText (int i) const;

    /** BREATH CC, GLIDE CC, VIB CC and RCV PROG CHG back to 2, 5, 1 and ON. */
    void resetControllerAssignments();

    void setSelectedParameter (int i);
    void setSelectedSystemSetting (int i);
    int getSelectedParameter() const noexcept { return shownParameter; }
    int getSelectedSystemSetting() const noexcept { return shownSetting; }

    //==============================================================================
    // MIDI, rendering

    /** One short MIDI message, between two render spans (audio thread). */
    void handleMidi (int status, int data1, int data2);

    /** Readies the render loop and the modules for a rate, held inside 22050..384000 Hz. */
    void prepare (double rate);

    /** False when the last prepare() asked for a rate outside the range the modules support, so
        that the caller can tell the user instead of playing at the wrong pitch and tempo. */
    bool isSampleRateSupported() const noexcept { return sampleRateSupported; }

    /** Renders n samples in place; right may be null for a mono output. The buffers hold the
        audio input on entry. */
    void render (float* left, float* right, int n);

    void restartWarmUp() noexcept { warmUp.requestRestart(); }
    const AnalogWarmUp& getWarmUp() const noexcept { return warmUp; }

    /** Installs the noise recording for the current rate (arrays of equal length; the longer one
        is cut to the shorter). */
    void setNoiseLoop (std::vector<float> left, std::vector<float> right, double rate);
    void clearNoiseLoop();
    bool isNoiseLoopEmpty() const noexcept { return noiseLeft.empty(); }
    double getNoiseLoopRate() const noexcept { return noiseRate; }
    float getNoiseGain() const noexcept { return noiseGain; }

    RampManager& getRampManager() noexcept { return ramp; }

    //==============================================================================
    // Changes and listeners

    void addListener (OrnManagerListener* listener);
    void removeListener (OrnManagerListener* listener);

    /** Message thread: one parameterChanged per flagged parameter, then pendingChangesFlushed. */
    void dispatchPendingChanges();
    bool isParameterChangePending (int i) const noexcept { return pendingFlags[i].load (std::memory_order_acquire) != 0; }

    void notifyMidiDevicesChanged();
    void notifyRemoteConnected();
    void notifyRemoteDisconnected();
    void notifyRemoteDeviceRejected();

    //==============================================================================
    // Chunks and the legacy bank file

    static constexpr int programChunkSize = ProgramChunk::size;
    static constexpr int systemSettingsChunkSize = 72;

    int getProgramChunkSize() const noexcept { return programChunkSize; }
    int getSystemSettingsChunkSize() const noexcept { return systemSettingsChunkSize; }

    /** Writes the edit buffer as an "ORKP" chunk; 145, or 0 when the capacity is too small. */
    int writeProgramChunk (void* buffer, int capacity) const;
    bool readProgramChunk (const void* data, int size);

    /** Writes the system settings as an "ORKG" chunk; 72, or 0 when the capacity is too small. */
    int writeSystemSettingsChunk (void* buffer, int capacity) const;
    bool readSystemSettingsChunk (const void* data, int size);

    /** Replaces the bank from an "ORK2" file; false with the bank unchanged on any fault. */
    bool readBankFile (const juce::File& file);

private:
    template <typename Callback>
    void broadcast (Callback&& call)
    {
        for (size_t k = 0; k < listeners.size(); ++k)
            call (*listeners[k]);
    }

    void initFactoryBank();
    void loadParameters (const ProgramRecord& record);
    void applySystemSetting (int i, float value);

    // Noise loop
    std::vector<float> noiseLeft, noiseRight;
    int64_t noisePosition = 0;
    double noiseRate = 0.0;
    float noiseGain = 0.0f;

    OutputShelf shelfLeft, shelfRight;

    bool isAtRest() const noexcept;
    void renderRest (float* left, float* right, int n);
    void renderSamples (float* left, float* right, int n, bool idle);
    void renderBlocks (float* left, float* right, int n, bool idle);

    std::vector<std::unique_ptr<OrnFX>> modules;
    AnalogWarmUp warmUp;
    OrnCore* voice = nullptr;

    std::vector<ParameterMapEntry> parameterMap;
    int numEntries = 0;
    int shownParameter = -1;
    int moduleBase[numModules] {};

    // A MIDI program change sets it on the audio thread while the host and the screens read it.
    std::atomic<int> currentProgram { 0 };
    uint8_t writeProtected = 0;
    RampManager ramp { 44100.0 };
    ProgramRecord editBuffer {};
    ProgramRecord bank[numPrograms] {};

    int shownSetting = -1;
    float settings[numSystemSettings] {};

    uint8_t nrpnParameterMsb = 0xFF, nrpnParameterLsb = 0xFF, nrpnDataMsb = 0, nrpnDataLsb = 0;

    std::vector<OrnManagerListener*> listeners;

    juce::SpinLock iterationLock, flagLock;
    std::atomic<uint8_t> pendingFlags[numParameters] {};

    EditLock editLock;
    bool sampleRateSupported = true;

    JUCE_DECLARE_NON_COPYABLE (OrnEngine)
};
