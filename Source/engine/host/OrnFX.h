#pragma once

#include <algorithm>

#include "RampManager.h"

/** The interface every sound module of the engine implements: the voice and the five effects.
    Each module owns a list of integer parameters and processes one stereo sample at a time. */
class OrnFX
{
public:
    OrnFX() = default;
    OrnFX (const OrnFX&) = default;
    OrnFX& operator= (const OrnFX&) = default;
    virtual ~OrnFX() = default;

    virtual void prepare (double rate)
    {
        sampleRate = rate;
        silenceCounter = 0;
        silenceHold = (int) (rate * 0.5);
    }

    virtual int getNumParameters() const = 0;
    virtual void setParameter (int index, int value) = 0;
    virtual int getParameter (int index) const = 0;
    virtual int getParameterMin (int) const { return 0; }
    virtual int getParameterMax (int) const { return 100; }
    virtual int getParameterDefault (int) const { return 0; }
    virtual const char* getParameterName (int index) const = 0;

    /** Choice labels of a parameter whose value indexes a list, or nullptr with count 0. */
    virtual const char* const* getParameterChoices (int, int* count) const
    {
        if (count != nullptr)
            *count = 0;
        return nullptr;
    }

    virtual void handleMidi (int /*status*/, int /*data1*/, int /*data2*/) {}

    /** Processes one sample of each channel in place. */
    virtual void process (float* left, float* right) = 0;

    /** Processes n samples of each channel in place, exactly as n calls of process() would.
        The engine calls it only while none of the module's ramped values moves. */
    virtual void processBlock (float* left, float* right, int n)
    {
        for (int i = 0; i < n; ++i)
            process (left + i, right + i);
    }

    /** True while the ramp manager moves one of the values this module processes with. */
    virtual bool isRamping (const RampManager& manager) const noexcept
    {
        return manager.isRamping (&bypassAmount);
    }

    virtual void setRamp (RampManager* manager) { ramp = manager; }

    double getSampleRate() const { return sampleRate; }

    /** True while the effect's silence gate is closed: input that cannot open it then passes
        unchanged and leaves the effect as it was. */
    bool isGateClosed() const noexcept { return silenceCounter == 0; }

    /** Target of the effect's bypass ramp: 1 bypasses the effect, 0 lets it act. */
    void setBypassTarget (float target) { bypassTarget = target; }
    float getBypassTarget() const { return bypassTarget; }
    float getBypassAmount() const { return bypassAmount; }
    float* getBypassAmountAddress() { return &bypassAmount; }

protected:
    /** Silence gate shared by the effects: true while the module has to run for this sample. */
    bool gateOpen (float inLeft, float inRight) noexcept
    {
        return gateOpen (silenceCounter, silenceHold, inLeft, inRight);
    }

    /** Keeps the gate open while the effect's own signal (its tail) is audible. */
    void updateGate (float internalSignal) noexcept
    {
        updateGate (silenceCounter, silenceHold, internalSignal);
    }

    /** The same gate on a counter held in a local, for block loops. */
    static bool gateOpen (int& counter, int hold, float inLeft, float inRight) noexcept
    {
        if (isAudible (inLeft) || isAudible (inRight))
            counter = hold;
        return counter != 0;
    }

    static void updateGate (int& counter, int hold, float internalSignal) noexcept
    {
        if (isAudible (internalSignal))
            counter = hold;
        else if (counter > 0)
            --counter;
    }

    static bool isAudible (float x) noexcept { return x > 1.0e-6f || x < -1.0e-6f; }

    /** Moves value to target over the seconds given, along the engine's ramps so that the
        change does not click; at once while the module has no ramp manager. */
    void rampTo (float& value, float target, float seconds) noexcept
    {
        if (ramp != nullptr)
            ramp->setTarget (&value, target, seconds);
        else
            value = target;
    }

    /** True when the gate is sure to stay open through the next n samples, whatever they hold:
        neither the counter nor a fresh reset can run down to 0 within them. */
    bool gateStaysOpen (int n) const noexcept { return silenceCounter >= n && silenceHold >= n; }

    /** The last of n samples whose input would open the gate, or -1. */
    static int lastAudibleInput (const float* left, const float* right, int n) noexcept
    {
        int i = n - 1;
        while (i >= 0 && ! (isAudible (left[i]) || isAudible (right[i])))
            --i;
        return i;
    }

    /** Runs n samples in chunks of at most `most` (which is at least 1). A chunk through which
        the gate is sure to stay open goes whole to open (left, right, count, lastInput), with
        lastInput from lastAudibleInput(); any other goes to gated (left, right, count), the
        path that asks the gate every sample. */
    template <typename Gated, typename Open>
    void forEachChunk (float* left, float* right, int n, int most, Gated&& gated, Open&& open)
    {
        for (int begin = 0; begin < n; begin += most)
        {
            const int count = std::min (most, n - begin);
            float* const l = left + begin;
            float* const r = right + begin;

            if (gateStaysOpen (count))
                open (l, r, count, lastAudibleInput (l, r, count));
            else
                gated (l, r, count);
        }
    }

    /** Both channels := x·bypass + ((1 − mix)·x + mix·wet)·(1 − bypass), x the left input: the
        mono wet/dry mix of the echo effects. */
    static void mixMono (float* left, float* right, const float* wet, int n, float mix, float bypass) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = left[i];
            const float out = (1.0f - mix) * x + mix * wet[i];
            const float result = x * bypass + out * (1.0f - bypass);
            left[i] = result;
            right[i] = result;
        }
    }

    /** The gate's counter after n samples that all found it open, as the two calls per sample
        would leave it; gateStaysOpen (n) must have held before them. Only the last sample that
        reset the counter matters, so the search runs backwards and usually stops at once.
        lastInput comes from lastAudibleInput(); tailAudible (i) tells whether the signal handed
        to updateGate for sample i was audible. */
    template <typename TailAudible>
    static int counterAfterOpenRun (int counter, int hold, int n, int lastInput, TailAudible&& tailAudible) noexcept
    {
        for (int i = n - 1; i > lastInput; --i)
            if (tailAudible (i))
                return hold - (n - 1 - i);

        if (lastInput >= 0)
            return (tailAudible (lastInput) ? hold : hold - 1) - (n - 1 - lastInput);

        return counter - n;
    }

    double sampleRate = 44100.0;
    RampManager* ramp = nullptr;
    int silenceCounter = 0;
    int silenceHold = 22050;
    float bypassTarget = 0.0f;
    float bypassAmount = 0.0f;
};
