#pragma once

#include "OrnFX.h"

#include <atomic>
#include <cstdint>

/** Placeholder voice: 109 parameters, silent, always idle. It keeps what the engine hands it so
    the engine's wiring can be checked before the voice's sound exists. */
class OrnCore : public OrnFX
{
public:
    static constexpr int numParameters = 109;

    int getNumParameters() const override { return numParameters; }
    void setParameter (int index, int value) override { if (index >= 0 && index < numParameters) values[index] = value; }
    int getParameter (int index) const override { return index >= 0 && index < numParameters ? values[index] : 0; }
    const char* getParameterName (int) const override { return ""; }

    const char* const* getParameterChoices (int index, int* count) const override
    {
        static const char* const trigger[] = { "SINGLE", "MULTI" };
        if (index == 62)
        {
            if (count != nullptr)
                *count = 2;
            return trigger;
        }
        return OrnFX::getParameterChoices (index, count);
    }
    void process (float* left, float* right) override { *left = 0.0f; *right = 0.0f; }

    void handleMidi (int status, int data1, int data2) override
    {
        if ((status & 0xF0) == 0xB0)
            controllerValues[data1 & 0x7F] = (uint8_t) data2;
    }

    bool skip (int) { return true; }
    void checkIdle (int) {}
    void setOversampling (int type) { requestedOversampling.store (type == 1 ? 16 : type == 2 ? 64 : 4); markDirty(); }
    int getRequestedOversampling() const { return requestedOversampling.load(); }
    void setAnalogAmount (float amount) { analogAmount = amount; }
    float getAnalogAmount() const { return analogAmount; }
    void updateSoundFontLevels() {}

    void markDirty() { dirty.store (1, std::memory_order_release); }

    void setTuning (float referenceHz) { tuning = referenceHz; }
    float getTuning() const { return tuning; }
    void setBreathController (int cc) { breathController = (uint8_t) cc; }
    void setGlideController (int cc) { glideController = (uint8_t) cc; }
    void setVibratoController (int cc) { vibratoController = (uint8_t) cc; }
    int getBreathController() const { return breathController; }
    int getGlideController() const { return glideController; }
    int getVibratoController() const { return vibratoController; }
    int getControllerValue (int cc) const { return controllerValues[cc & 0x7F]; }
    void setBreathSmoothingType (int type) { breathSmoothingType.store (type); }
    void setBreathSmoothingTime (float) {}
    void setAllPassFrequency (float) {}
    void setAllPassResonance (float) {}
    void setAllPassGain (float) {}
    void setBandPassFrequency (float) {}
    void setBandPassBandwidth (float) {}
    void setBandPassGain (float) {}
    void designBandPass() {}
    void setBreathVcfAmount (float) {}
    void setTranspose (int) {}
    void setVibratoReturn (float) {}
    void setVibratoSmoothing (float) {}
    void setBendToVibrato (float) {}
    void setVibratoDepth (float) {}
    void setGlideDepth (float) {}
    void setBreathCurve (float) {}

private:
    int values[numParameters] {};
    float analogAmount = 0.01f;
    float tuning = 440.0f;
    uint8_t breathController = 2, glideController = 5, vibratoController = 1;
    uint8_t controllerValues[128] {};
    std::atomic<int> breathSmoothingType { 0 };
    std::atomic<int> requestedOversampling { 4 };
    std::atomic<uint8_t> dirty { 1 };
};
