#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "OrnFX.h"

class SoundFontPlayerState;

/** The instrument's monophonic two-source voice.

    Breath, notes, glide, vibrato and bend drive a control layer that runs like the modelled
    instrument's microcontroller (8-bit depths, 16-bit envelopes stepped every 3 ms, converter
    voltages); the voltages pass analog-stage models per host sample and then drive two
    band-limited oscillators and four-pole filters at 4, 16 or 64 times the host rate.

    Everything except the setters named as cross-thread (the dirty flag, oversampling, the
    breath smoothing type) runs on the audio thread. */
class OrnCore final : public OrnFX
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

        /** Copies the most recent min (filled, maximum) samples into destination, oldest first;
            returns how many. Safe against the writer as long as it does not lap the ring
            while the copy runs (a display copies a few thousand of 32768 samples). */
        int readLatest (float* destination, int maximum) const noexcept
        {
            const int end = getWriteIndex();
            const int available = getNumFilled();

            if (destination == nullptr || maximum <= 0 || available <= 0)
                return 0;

            const int k = available < maximum ? available : maximum;

            for (int i = 0, at = (end - k) & mask; i < k; ++i, at = (at + 1) & mask)
                destination[i] = buffer[(size_t) at].load (std::memory_order_relaxed);

            return k;
        }

        /** Adds one sample through the DC blocker, noting upward crossings as the trigger. */
        void write (float x) noexcept
        {
            // The product gets a statement of its own, so that compilers that contract only
            // within an expression keep the three roundings the block flush makes lane by lane.
            const float decayed = dcCoefficient * previousOutput;
            const float y = decayed + x - previousInput;

            if (previousOutput * 1000.0f <= -0.5f && y * 1000.0f > -0.5f)
                triggerIndex.store (position, std::memory_order_relaxed);

            previousInput = x;
            previousOutput = y;

            // The atomic stores keep the compiler from holding members in registers across them,
            // so the next position is worked out first and stored from a local.
            const int at = position;
            const int next = (at + 1) & mask;
            position = next;
            buffer[(size_t) at].store (y, std::memory_order_relaxed);
            writeIndex.store (next, std::memory_order_release);

            if (count < capacity)
                filled.store (++count, std::memory_order_relaxed);
        }

        void reset (double rate) noexcept;

        /** A display says so while it shows this tap. While no display shows any of the six,
            the voice leaves all their rings alone, whose upkeep costs the audio thread more than
            anything else it does for the screens. Message thread. */
        void addReader() const noexcept { readers.fetch_add (1, std::memory_order_relaxed); }
        void removeReader() const noexcept { readers.fetch_sub (1, std::memory_order_relaxed); }
        bool hasReaders() const noexcept { return readers.load (std::memory_order_relaxed) > 0; }

        /** Empties the ring for writes that resume after a pause, with the blocker settled on
            x, the first sample to come: a display that opens sees none of the samples from
            before the pause, and no step from the gap either. */
        void restart (float x) noexcept
        {
            count = 0;
            filled.store (0, std::memory_order_relaxed);
            previousInput = x;
            previousOutput = 0.0f;
        }

        std::unique_ptr<std::atomic<float>[]> buffer;
        std::atomic<int> writeIndex { 0 };
        std::atomic<int> filled { 0 };
        std::atomic<int> triggerIndex { 0 };
        std::atomic<double> sampleRate { 44100.0 };
        std::atomic<float> note { 69.0f };
        std::atomic<const ScopeTap*> link { nullptr };
        mutable std::atomic<int> readers { 0 };
        float previousInput = 0.0f, previousOutput = 0.0f;
        float dcCoefficient = 1.0f - 16.0f / 44100.0f;
        int position = 0, count = 0; // the audio thread's own copies of writeIndex and filled
    };

    /** The six taps' values of the latest host samples, held back so that the taps take them a
        block at a time: the audio thread stages a few values per sample, and one pass then runs
        the DC blockers of all six side by side and publishes each ring once. Row i is host
        sample i in three vector-aligned groups: taps 0 and 1 in columns 0-1, taps 2 and 3 in
        4-5, taps 4 and 5 in 8-9 (the rest is padding). */
    struct ScopeBlock
    {
        static constexpr int length = 64;
        static constexpr int rowWidth = 12;

        alignas (16) float rows[length][rowWidth] {};
        int count = 0;
        bool dropped = false;   // rows went unwritten since the rings last took any

        static constexpr int column (int tap) noexcept { return (tap >> 1) * 4 + (tap & 1); }

        /** Writes the staged rows into taps[0..5] exactly as that many ScopeTap::write calls per
            tap would, and empties the block. */
        void flushInto (ScopeTap* const* targets) noexcept;
    };

    /** The running state of the oversampled stage for both sources side by side (lane 0 source
        1, lane 1 source 2; lanes 2 and 3 unused), so that the vector loop loads and stores each
        quantity in one go: oscillator phase and residuals, four-pole filter, decimation. The
        decimation rows use all four lanes: lanes 0 and 1 hold the first biquad of each source,
        lanes 2 and 3 the second, which runs one step behind. */
    struct LaneState
    {
        enum Row { phase, carry, carryFm, s1, s2, s3, s4, feedback, mean, decimX1, decimX2, decimY1, decimY2, numRows };
        alignas (16) float rows[numRows][4] {};

        float* operator[] (Row r) noexcept { return rows[r]; }
        void clear() noexcept { *this = LaneState(); }
    };

    /** The host-rate stage of both sources in the same lane layout: the decimated filter output,
        the high-pass coefficients and state, and the bass-boost state. */
    struct HostStage
    {
        enum Row { input, hpX1, hpY1, hpG, hpB0, hpB1, bassS1, bassS2, numRows };
        alignas (16) float rows[numRows][4] {};

        HostStage() noexcept { rows[hpB0][0] = rows[hpB0][1] = 1.0f; }
        float* operator[] (Row r) noexcept { return rows[r]; }
    };

    /** What both sources do at the host rate, in the same lane layout: the program values the
        per-sample control reads, its pulse and pitch results, the analog stages (amplifier lags,
        cutoff lag, pitch network) and the filter coefficients they lead to. */
    struct SourceLanes
    {
        enum Row { offset, pulseWidth, brPwm, brReso, pulseOn, sawWeight, triWeight, phaseOffset, level, resonanceCurve,
                   vcfVoltage, vcaVoltage, pitchVoltage, resoOffset, feedbackScale, vcfFreq, keyTrack, lastVcfFreq, lastKeyTrack,
                   pitch, duty, smoothedWidth, smoothedAmp, resonanceSum,
                   vca1, vca2, vcaGain, lag, lagNote, z1, z2, pitchDeviation,
                   pole, allpass, k, gain, filterIndex, fmDepth, pitchOffset, lagSwitch, lagRiseLevel, lagFallLevel,
                   notes, increment, numRows };
        alignas (16) float rows[numRows][4] {};

        SourceLanes() noexcept
        {
            for (int i = 0; i < 4; ++i)
            {
                rows[pitch][i] = 60.0f;
                rows[sawWeight][i] = 0.4f;
                rows[vcaVoltage][i] = 0.00061035156f;
                rows[feedbackScale][i] = 1.0f;
                rows[vcfFreq][i] = 6.6f;
                rows[lagNote][i] = 87.79554f;
                rows[pole][i] = 0.5f;
                rows[gain][i] = 1.0f;
                rows[lagSwitch][i] = -0.6f;             // of vcfVoltage 0, as setCutoffVoltage derives them
                rows[lagRiseLevel][i] = -0.40000004f;
            }
        }
        float* operator[] (Row r) noexcept { return rows[r]; }
        const float* operator[] (Row r) const noexcept { return rows[r]; }
    };

    /** The rate-derived constants the per-sample stages multiply by, each in all four lanes. */
    struct RateLanes
    {
        enum Row { vcaR, vcaN, vcaRN, lagUp, lagDown, pitchFollow, pitchLeak, pulseC1, pulseC1Rest, pulseC2, pulseC2Rest,
                   bassG0, bassA1, bassA2Negated, numRows };
        alignas (16) float rows[numRows][4] {};

        const float* operator[] (Row r) const noexcept { return rows[r]; }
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
    // System settings, as the engine derives them from the setting values.
    void setTuning (float referenceHz);
    float getTuning() const noexcept { return tuningHz; }
    void setBreathController (int controllerNumber);
    void setGlideController (int controllerNumber);
    void setVibratoController (int controllerNumber);
    int getBreathController() const noexcept { return breathCC; }
    int getGlideController() const noexcept { return glideCC; }
    int getVibratoController() const noexcept { return vibratoCC; }
    /** Last value received on a controller number. */
    int getControllerValue (int controllerNumber) const noexcept { return controllers[controllerNumber & 0x7f]; }
    /** 0 low-pass, 1 linear, 2 stepped like the modelled instrument; any thread. */
    void setBreathSmoothingType (int type);
    /** Smoothing time in seconds of the low-pass and linear breath modes. */
    void setBreathSmoothingTime (float seconds);
    void setAllPassFrequency (float value);
    void setAllPassResonance (float value);
    void setAllPassGain (float gainFactor);
    /** Frequency and bandwidth take effect with the next designBandPass(). */
    void setBandPassFrequency (float hertz);
    void setBandPassBandwidth (float octaves);
    void setBandPassGain (float gainFactor);
    void setBreathVcfAmount (float value) noexcept { breathVcfAmount = value; }
    float getBreathVcfAmount() const noexcept { return breathVcfAmount; }
    void setTranspose (int semitones);
    void setVibratoReturn (float hertz);
    void setVibratoSmoothing (float seconds);
    /** 1 lets the vibrato controller modulate; 0 turns the smoothed bend into the vibrato. */
    void setBendToVibrato (float factor);
    void setVibratoDepth (float factor);
    void setGlideDepth (float factor);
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
    // Live values for the meters, read by the screens' timer while the audio thread plays:
    // copies that the audio thread publishes as it takes the controllers, and the smoothed
    // vibrato at the end of every rendered span.
    float getBreathLevel() const noexcept { return liveBreath.load (std::memory_order_relaxed); }
    float getGlideLevel() const noexcept { return liveGlide.load (std::memory_order_relaxed); }
    float getPitchBend() const noexcept { return liveBend.load (std::memory_order_relaxed); }
    float getVibratoValue() const noexcept { return liveVibrato.load (std::memory_order_relaxed); }

    ScopeTap* getScopeSource (int index) noexcept;

private:
    static constexpr int filterTableSize = 174;

    /** One envelope generator: 16.16 fixed-point level stepped every envelope tick. */
    struct Envelope
    {
        int mode = 0;                 // 0 exponential decay and release, 1 linear
        int state = 3;                // 0 attack, 1 decay, 2 sustain, 3 release
        uint32_t level = 0;
        int attack = 0, decay = 50, sustain = 100, release = 0;
        int phase = 0;
    };

    /** Direct-form biquad; the coefficients are normalised so that a0 = 1. */
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

        void clear() noexcept { x1 = x2 = y1 = y2 = 0.0f; }
        void setLowPass (double frequency, double rate) noexcept;
        float process (float x) noexcept
        {
            const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            return y;
        }
        bool isQuiet (float limit) const noexcept;
    };

    /** What one of the two sources owns besides the values both step side by side every
        sample, which live in SourceLanes: its program values, envelopes and converter inputs. */
    struct Source
    {
        // program values
        int wave = 0;
        float resonance = 0.0f, oscFm = 0.0f;     // ramped; oscFm 0..1
        int hpf = 0;
        float brVco = 0.0f, brVcf = 0.0f, brVca = 0.0f;
        int brVcfRaw = 0, brVcaRaw = 0, brVcoRaw = 0;

        // control layer
        Envelope vcfEnv, vcaEnv;
        int pitchPhase = 0;
        bool gate = false, retrigger = false, gateCopy = false;
        int breathLimit = 0;
        int dF = 0, dA = 0, dP = 0, eF = 0, eA = 0, eP = 0, sP = 0;
        int bF = 0, bA = 0, bV = 0;
        bool negF = false, negA = false, negV = false;
        int cF = 0, cA = 0, cP = 0;
        int lastBreathByte = -1;
        float vcfNote = 60.0f;
        int vcfVibTerm = 0, vcaVibTerm = 0;       // with vcfNote, derived only when the converter runs

        // oscillator FM depth of the filter (its coefficients are in SourceLanes, its running state in LaneState)
        float fmDepthSource = -1.0f;              // the VCF OSC FM value the fmDepth lane was derived from

    };

    // set-up
    void buildRateTables();
    void applyAllParameters();
    void applyParameter (int index, int value);
    void setWave (Source& s, int wave);
    void designHighPass (int source, int value);
    void updateSystemSmoothing();
    void updateProgramSmoothing();
    void designVibrato();
    void updateVibratoWeights() noexcept;
    void updateBendSemitones() noexcept;
    void relinkTaps();
    void updateAllPassCoefficient();
    float currentSmoothingTime() const noexcept;
    float currentSmoothingCoefficient() const noexcept;
    int currentBreathMode() const noexcept;

    // MIDI
    void noteOn (int note);
    void noteOff (int note);
    void setGates();
    void takeBreath (float value, float rampFraction);
    void soundFontNoteOn (int note, bool legato);
    /** Follows the voice's pitch and returns the player's sample (0 while it stands still). */
    float renderSoundFont();

    // control layer
    void runControlBlock();
    void envelopeStep (Source& s);
    static void stepEnvelope (Envelope& e, const uint64_t* inc, const uint64_t* mul);
    void deriveConverterInputs (Source& s) noexcept;
    void computeConverter (Source& s);
    void computeVoltages (Source& s, int breath);
    void controlStages();

    // audio
    /** One host-rate step of a cutoff lag at level u towards control voltage U. */
    float settleLag (float u, float U) const noexcept;
    /** Sets a source's cutoff control voltage and what the cutoff lag derives from it. */
    void setCutoffVoltage (int source, float volts) noexcept;
    void analogStages (bool waveFm);
    void setUpFilters();
    void setUpIncrements() noexcept;
    /** Pole (and, in allpass, the loop all-pass) of a source's filter while its cutoff follows
        the oscillator FM signal. */
    float fmPole (int source, float fmSignal, float& allpass) const noexcept;
    void renderOversampled (float external);
    float hostRateStages();
    float testFilters (float x);
    bool testFiltersQuiet() const noexcept;
    void clearTestFilters();
    void writeTaps (float t0, float t1, float t2, float t3, float t4, float t5) noexcept;
    /** Ends the current host sample's row of the scope block, flushing a full block. */
    void advanceScope() noexcept
    {
        if (++scope.count == ScopeBlock::length)
            flushScope();
    }
    /** Publishes whatever the scope block holds; called at the end of every rendered span and
        before anything resets or relinks the taps. */
    void flushScope() noexcept;

    int values[numParameters] {};
    Source src[2];
    SourceLanes hostLanes;
    RateLanes rates;
    LaneState lanes;
    HostStage host;

    // requested by other threads
    std::atomic<int> requestedFactor { 4 };
    std::atomic<uint8_t> dirty { 1 };
    std::atomic<int> breathSmoothType { 0 };

    // rate
    int factorInUse = 4;
    float oversampledRate = 176400.0f;
    float noteInc[128] {}, centRatio[100] {};
    /** Pole and loop all-pass of the filter at each filter note, followed by those of the next
        note, so that one load serves the interpolation of both. */
    alignas (16) float filterPoints[filterTableSize - 1][4] {};
    float decimB0 = 0, decimA1 = 0, decimA2 = 0;

    // control timing
    int tickCountdown = 0, envCountdown = 9, glideCountdown = 8, divider = 8;
    double stepScale = 1.0;
    uint64_t incRate[101] {}, mulRate[101] {};
    int breathLimitStep = 15;

    // breath
    float breathSmoothed = 0.0f, breathCoefficient = 0.0f;
    int breathByte = 0;                        // the converter's breath input, shared by both sources
    bool firstRunDone = false;                 // the sources' voltages start from their settled levels once
    int breathMode = 0, previousBreathMode = -1;
    bool instantBreath = false, zelBreath = false, fourteenBit = false;
    float programSmoothTime = 0.018f, programSmoothCoef = 0.0f;
    float systemSmoothTime = 0.11f, systemSmoothCoef = 0.0f;
    float breathCurve = 0.0f, breathCurveAmount = 0.0f;

    // glide and notes
    float glideNote = 60.0f, targetNote = 60.0f;
    int glideRate = 0;
    int heldNotes[128] {};
    int heldCount = 0;
    uint8_t controllers[128] {};

    // vibrato and bend
    float vibratoValue = 0.0f, vibratoReturn = 2.0f, vibratoSmoothTime = 0.1f;
    float vibK = 0.0f, vibB0 = 0.0f, vibB1 = 0.0f, vibSigma = 0.0f;
    float vibX1 = 0.0f, vibH1 = 0.0f, bendSmoothed = 0.0f, vibratoSignal = 0.0f;
    float vibDepth = 0.75f, glideDepth = 0.5f, bendAsVibrato = 1.0f;
    float vibVcoAmount = 0.0f, vibPwmAmount = 0.0f, vibVcfAmount = 0.0f, vibVcaAmount = 0.0f;
    // (1 - bendAsVibrato) / 4 * vibDepth and 15 * bendAsVibrato * vibVcoAmount, kept by updateVibratoWeights()
    float bendVibratoWeight = 0.0f, vibratoPitchWeight = 0.0f;
    float bendSemitones = 0.0f; // bend times its width, kept by updateBendSemitones()

    /** What the last sample's control pass saw, for the converter's inputs: they are read once
        per envelope tick, so working them out every sample would be wasted. */
    struct ControlSnapshot
    {
        float vibrato = 0.0f, vcfDepth = 0.0f, vcaDepth = 0.0f, analog = 0.0f;
        bool taken = false;
    };
    ControlSnapshot lastControl;
    // The transpose setting and parameters 61, 77 and 81 as floats, for the per-sample pitch sum.
    float systemTranspose = 0.0f, bendDownRange = 0.0f, bendUpRange = 0.0f, programTranspose = 0.0f;

    // voice-wide analog constants
    float vcaR = 0.0f, vcaN = 0.0f, lagUp = 0.0f, lagDown = 0.0f, controlPeriod = 0.0f;
    bool holdControl = false;   // the control and analog stages keep their values for this sample
    bool setUpStale = true;     // the filters' coefficients or the increments predate the latest control values
    float dcTrackerStep = 0.0f; // the filters' DC estimate's step over one host sample's oversampled steps
    double controlRate() const noexcept { return sampleRate * 0.5; }
    float pitchE1 = 0.0f, pitchE2 = 0.0f, pitchFollow = 0.0f, pitchLeak = 0.0f;
    float pulseC1 = 0.0f, pulseC2 = 0.0f;

    // wave envelope FM and the external source
    float waveFmA[3] {}, waveFmB[3] {}, waveFmX1[3] {}, waveFmY1[3] {};
    float waveFmAmount = 0.0f, waveFmOutput = 0.0f;
    bool synchronise = false;
    float extBalance = 1.0f, extInput = 1.0f, extNoise = 0.0f, extSoundFont = 0.0f, extGain = 1.0f;
    uint16_t noise = 0;

    // bass boost
    float bassG0 = 0.0f, bassA1 = 0.0f, bassA2 = 0.0f;

    // test filters
    float allPassTable[257] {};
    float allPassState[23] {};
    float allPassCoefficient = 0.0f, allPassFrequency = 0.674f, allPassResonance = 0.5f, allPassGain = 1.0f;
    Biquad allPassLowPass, bandPass;
    float bandPassFrequency = 500.0f, bandPassBandwidth = 0.5f, bandPassGain = 1.0f;
    float dryWeight = 1.0f, allPassWeight = 0.0f, bandWeight = 0.0f;
    float dryTarget = 1.0f, allPassTarget = 0.0f, bandTarget = 0.0f;
    bool testFiltersResting = false;           // both branches idle with cleared states at the last run
    int designedHpf[2] { -1, -1 };

    // idle bookkeeping
    bool silent = false, active = false;
    int idleCounter = 0, idleThreshold = 882;
    float watched[12] {};

    // live and system values
    bool idle = false;
    int64_t skippedSamples = 0;
    float analogAmount = 0.0f;
    float tuningHz = 440.0f, tuningRatio = 1.0f;
    int breathCC = 2, glideCC = 5, vibratoCC = 1;
    float breathVcfAmount = 200.0f;
    float breathRaw = 0.0f, glideValue = 0.0f, bend = 0.0f, vibratoSmoothed = 0.0f;
    std::atomic<float> liveBreath { 0.0f }, liveGlide { 0.0f }, liveBend { 0.0f }, liveVibrato { 0.0f };
    SoundFontPlayerState* soundFontPlayer = nullptr;
    std::unique_ptr<ScopeTap> taps[numScopeTaps];
    ScopeBlock scope;
};
