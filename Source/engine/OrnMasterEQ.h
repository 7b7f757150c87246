#pragma once

#include "OrnFX.h"
#include "RampManager.h"

/** Placeholder until the effect's sound is built: passes its input unchanged. */
class OrnMasterEQ : public OrnFX
{
public:
    static constexpr int numParameters = 3;

    int getNumParameters() const override { return numParameters; }
    void setParameter (int index, int value) override { if (index >= 0 && index < numParameters) values[index] = value; }
    int getParameter (int index) const override { return index >= 0 && index < numParameters ? values[index] : 0; }
    int getParameterMin (int index) const override { static const int t[] = { -18, -18, -18 }; return t[index]; }
    int getParameterMax (int index) const override { static const int t[] = { 18, 18, 18 }; return t[index]; }
    int getParameterDefault (int index) const override { static const int t[] = { 0, 0, 0 }; return t[index]; }
    const char* getParameterName (int index) const override { static const char* const t[] = { "EQ:LOW", "EQ:HIGH", "EQ:GAIN" }; return t[index]; }
    void process (float*, float*) override {}

    /** OUTPUT LEVEL as a factor 0..1; the output gain ramps to level squared. */
    void setOutputLevel (float newLevel)
    {
        level = newLevel;
        outputGainTarget = level * level;
        if (ramp != nullptr)
            ramp->setTarget (&outputGain, outputGainTarget, 0.1f);
        else
            outputGain = outputGainTarget;
    }

    /** Linear output gain the engine applies to the noise loop. */
    float getOutputGain() const { return outputGain; }
    float getOutputGainTarget() const { return outputGainTarget; }

private:
    int values[numParameters] {};
    float level = 1.0f;
    float outputGainTarget = 1.0f;
    float outputGain = 1.0f;
};
