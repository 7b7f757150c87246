#pragma once

#include "OrnFX.h"

/** Placeholder until the effect's sound is built: passes its input unchanged. */
class OrnDelay : public OrnFX
{
public:
    static constexpr int numParameters = 4;

    int getNumParameters() const override { return numParameters; }
    void setParameter (int index, int value) override { if (index >= 0 && index < numParameters) values[index] = value; }
    int getParameter (int index) const override { return index >= 0 && index < numParameters ? values[index] : 0; }
    int getParameterMin (int index) const override { static const int t[] = { 0, 0, 0, 0 }; return t[index]; }
    int getParameterMax (int index) const override { static const int t[] = { 100, 100, 100, 100 }; return t[index]; }
    int getParameterDefault (int index) const override { static const int t[] = { 50, 0, 0, 0 }; return t[index]; }
    const char* getParameterName (int index) const override { static const char* const t[] = { "DL:TIME", "DL:DAMP", "DL:FEEDBACK", "DL:MIX" }; return t[index]; }
    void process (float*, float*) override {}

private:
    int values[numParameters] {};
};
