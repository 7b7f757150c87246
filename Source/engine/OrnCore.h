#pragma once

#include "OrnFX.h"

/** Placeholder voice: 109 parameters, silent, always idle. */
class OrnCore : public OrnFX
{
public:
    static constexpr int numParameters = 109;

    int getNumParameters() const override { return numParameters; }
    void setParameter (int index, int value) override { if (index >= 0 && index < numParameters) values[index] = value; }
    int getParameter (int index) const override { return index >= 0 && index < numParameters ? values[index] : 0; }
    const char* getParameterName (int) const override { return ""; }
    void process (float* left, float* right) override { *left = 0.0f; *right = 0.0f; }

    bool skip (int) { return true; }
    void checkIdle (int) {}
    void setOversampling (int) {}
    void setAnalogAmount (float amount) { analogAmount = amount; }
    void updateSoundFontLevels() {}

private:
    int values[numParameters] {};
    float analogAmount = 0.01f;
};
