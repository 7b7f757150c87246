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
        const int kind = status & 0xF0;
        if (kind == 0xB0 && data1 == breathController)
            breathLevel = (float) data2 / 127.0f;
        else if (kind == 0xB0 && data1 == glideController)
            glideLevel = (float) data2 / 127.0f;
        else if (kind == 0xD0)
        {
            if (breathController == 96) breathLevel = (float) data1 / 127.0f;
            if (glideController == 96) glideLevel = (float) data1 / 127.0f;
        }
    }

    bool skip (int) { return true; }
    void checkIdle (int) {}
    void setOversampling (int type) { requestedOversampling.store (type == 1 ? 16 : type == 2 ? 64 : 4); markDirty(); }
    int getRequestedOversampling() const noexcept { return requestedOversampling.load(); }
    void markDirty() noexcept { dirty.store (1, std::memory_order_release); }
    void setAnalogAmount (float amount) noexcept { analogAmount = amount; }
    float getAnalogAmount() const noexcept { return analogAmount; }
    void updateSoundFontLevels() {}

    // System settings, given as the setting's own value.
    void setTuning (float hertz) { tuning = hertz; }
    float getTuning() const noexcept { return tuning; }
    void setBreathController (int cc) { breathController = cc; }
    void setGlideController (int cc) { glideController = cc; }
    void setVibratoController (int cc) { vibratoController = cc; }
    int getBreathController() const noexcept { return breathController; }
    int getGlideController() const noexcept { return glideController; }
    int getVibratoController() const noexcept { return vibratoController; }
    void setBreathSmoothType (int type) { breathSmoothType.store (type); }
    void setBreathSmoothValue (float) {}
    void setAllPassFrequency (float) {}
    void setAllPassResonance (float) {}
    void setAllPassGain (float) {}
    void setBandPassFrequency (float) {}
    void setBandPassBandwidth (float) {}
    void setBandPassGain (float) {}
    void setBreathVcfAmount (float) noexcept {}
    void setTranspose (int) {}
    void setVibratoReturn (float) {}
    void setVibratoSmooth (float) {}
    void setPitchBendAsVibrato (bool) {}
    void setVibratoDepth (float) {}
    void setGlideDepth (float) {}
    void setBreathCurve (float) {}
    void designBandPass() {}

    float getBreathLevel() const noexcept { return breathLevel; }
    float getGlideLevel() const noexcept { return glideLevel; }

private:
    int values[numParameters] {};
    float analogAmount = 0.01f;
    float tuning = 440.0f;
    int breathController = 2, glideController = 5, vibratoController = 1;
    float breathLevel = 0.0f, glideLevel = 0.0f;
    std::atomic<int> breathSmoothType { 0 };
    std::atomic<int> requestedOversampling { 4 };
    std::atomic<uint8_t> dirty { 1 };
};
