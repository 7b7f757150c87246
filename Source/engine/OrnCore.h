#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "OrnFX.h"

struct SoundFontPlayerState;

/** The instrument's monophonic two-source voice.

    Breath, notes, glide, vibrato and bend drive a control layer that runs like the modelled
    instrument's microcontroller (8-bit depths, 16-bit envelopes stepped every 3 ms, converter
    voltages); the voltages pass analog-stage models per host sample and then drive two
    band-limited oscillators and four-pole filters at 4, 16 or 64 times the host rate.

    Everything except the setters named as cross-thread (the dirty flag, oversampling, the
    breath smoothing type) runs on the audio thread. */
class OrnCore : public OrnFX
{
public:
    static constexpr int numParameters = 109;
    static constexpr int numScopeTaps = 6;

    /** A ring of the most recent samples at one point of the voice, read by the signal displays
        on the message thread while the audio thread writes it. */
    struct ScopeTap
    {
        ScopeTap();

        static constexpr int capacity = 32768;
        static constexpr int mask = capacity - 1;

        /** Sample at ring position (index & mask). */
        float getSample (int index) const noexcept { return buffer[(size_t) (index & mask)].load (std::memory_order_relaxed); }
        int getWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }
        int getNumFilled() const noexcept { return filled.load (std::memory_order_relaxed); }
        int getTriggerIndex() const noexcept { return triggerIndex.load (std::memory_order_relaxed); }
        double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
        float getNote() const noexcept { return note.load (std::memory_order_relaxed); }
        const ScopeTap* getLink() const noexcept { return link.load (std::memory_order_acquire); }

        void write (float x) noexcept;
        void reset (double rate) noexcept;

        std::unique_ptr<std::atomic<float>[]> buffer;
        std::atomic<int> writeIndex { 0 };
        std::atomic<int> filled { 0 };
        std::atomic<int> triggerIndex { 0 };
        std::atomic<double> sampleRate { 44100.0 };
        std::atomic<float> note { 69.0f };
        std::atomic<const ScopeTap*> link { nullptr };
        float previousInput = 0.0f, previousOutput = 0.0f;
        float dcCoefficient = 1.0f - 16.0f / 44100.0f;
    };

    OrnCore();
    ~OrnCore() override;

    //==============================================================================
    void prepare (double rate) override;
    int getNumParameters() const override { return numParameters; }
    void setParameter (int index, int value) override;
    int getParameter (int index) const override;
    int getParameterMin (int index) const override;
    int getParameterMax (int index) const override;
    int getParameterDefault (int index) const override;
    const char* getParameterName (int index) const override;
    const char* const* getParameterChoices (int index, int* count) const override;
    void handleMidi (int status, int data1, int data2) override;
    void process (float* left, float* right) override;
    void setRamp (RampManager* manager) override;

    //==============================================================================
    /** 0 selects 4x, 1 16x and 2 64x oversampling; applied by the next control block. */
    void setOversampling (int type);
    int getRequestedOversampling() const noexcept { return requestedFactor.load (std::memory_order_relaxed); }
    int getOversamplingFactor() const noexcept { return factorInUse; }

    /** Forces the control block to run at the next sample and wakes an idle voice. */
    void markDirty() noexcept { dirty.store (1, std::memory_order_release); }

    /** Called before each rendered block; true means the voice is idle and skipped n samples. */
    bool skip (int numSamples);
    /** Called after each block of n samples that was rendered. */
    void checkIdle (int numSamples);
    /** Realigns the control counters after skipped samples. */
    void resync();
    bool isIdle() const noexcept { return idle; }
    int64_t getSkippedSampleCount() const noexcept { return skippedSamples; }

    /** The engine's analogue drift, written every sample (added to source 1, taken from source 2). */
    void setAnalogAmount (float amount) noexcept { analogAmount = amount; }
    float getAnalogAmount() const noexcept { return analogAmount; }

    //==============================================================================
    // System settings, given as the setting's own value.
    void setTuning (float hertz);
    float getTuning() const noexcept { return tuningHz; }
    void setBreathController (int controllerNumber);
    void setGlideController (int controllerNumber);
    void setVibratoController (int controllerNumber);
    int getBreathController() const noexcept { return breathCC; }
    int getGlideController() const noexcept { return glideCC; }
    int getVibratoController() const noexcept { return vibratoCC; }
    void setBreathSmoothType (int type);
    void setBreathSmoothValue (float value);
    void setAllPassFrequency (float value);
    void setAllPassResonance (float value);
    void setAllPassGain (float decibels);
    void setBandPassFrequency (float hertz);
    void setBandPassBandwidth (float octaves);
    void setBandPassGain (float decibels);
    void setBreathVcfAmount (float value) noexcept { breathVcfAmount = value; }
    float getBreathVcfAmount() const noexcept { return breathVcfAmount; }
    void setTranspose (int semitones);
    void setVibratoReturn (float hertz);
    void setVibratoSmooth (float milliseconds);
    void setPitchBendAsVibrato (bool on);
    void setVibratoDepth (float value);
    void setGlideDepth (float value);
    void setBreathCurve (float value);

    /** Band-pass test filter coefficients from the current frequency and bandwidth. */
    void designBandPass();
    /** All-pass test filter table for the current rate, and the coefficient it gives. */
    void buildAllPassTable();

    //==============================================================================
    /** The SoundFont library's player block, or nullptr to detach. */
    void attachSoundFontPlayer (SoundFontPlayerState* state);
    SoundFontPlayerState* getSoundFontPlayer() const noexcept { return soundFontPlayer; }
    /** Copies START, LEGATO START and LEGATO XFADE into the attached player block. */
    void updateSoundFontLevels();

    //==============================================================================
    // Live values for the meters; plain reads from any thread.
    float getBreathLevel() const noexcept { return breathRaw; }
    float getGlideLevel() const noexcept { return glideValue; }
    float getPitchBend() const noexcept { return bend; }
    float getVibratoValue() const noexcept { return vibratoSmoothed; }

    ScopeTap* getScopeSource (int index) noexcept;

private:
    int values[numParameters] {};
    std::atomic<int> requestedFactor { 4 };
    std::atomic<uint8_t> dirty { 1 };
    std::atomic<int> breathSmoothType { 0 };
    int factorInUse = 4;
    bool idle = false;
    int64_t skippedSamples = 0;
    float analogAmount = 0.0f;
    float tuningHz = 440.0f;
    int breathCC = 2, glideCC = 5, vibratoCC = 1;
    float breathVcfAmount = 200.0f;
    float breathRaw = 0.0f, glideValue = 0.0f, bend = 0.0f, vibratoSmoothed = 0.0f;
    SoundFontPlayerState* soundFontPlayer = nullptr;
    std::unique_ptr<ScopeTap> taps[numScopeTaps];
};
