/*
 * Declares a stereo reverb whose setParameter stores factors, from which updateGains derives the
 * gains that process uses; prepare fits the lines to the sample rate.
 */
#pragma once

#include "OrnFX.h"

#include <vector>

/** Stereo room: eight damped feedback combs in parallel and four all-passes in series per
    channel, the right channel's lines slightly longer to decorrelate the sides. */
class OrnVerb final : public OrnFX
{
public:
    static constexpr int numParameters = 4;
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;

    OrnVerb();

    void prepare (double rate) override;

    int getNumParameters() const override { return numParameters; }
    void setParameter (int index, int value) override;
    int getParameter (int index) const override;
    int getParameterMin (int index) const override;
    int getParameterMax (int index) const override;
    int getParameterDefault (int index) const override;
    const char* getParameterName (int index) const override;

    void process (float* left, float* right) override;

private:
    struct VerbComb
    {
        std::vector<float> buffer;
        int length = 0, index = 0;
        float store = 0.0f;
    };

    struct VerbAllPass
    {
        std::vector<float> buffer;
        int length = 0, index = 0;
    };

    void resizeLines (double rate);
    void updateGains();

    /* Factors 0..1 behind the parameters, with dry = 1 - wet. They take effect through
       updateGains. */
    float room = 0.7f, damp = 0.5f, wet = 0.2f, dry = 0.8f, width = 1.0f;
    VerbComb combs[2][numCombs];
    VerbAllPass allPasses[2][numAllPasses];
    /* Derived by updateGains, which has to run before the first process call. */
    float damp1 = 0.0f, feedback = 0.0f;
    float dryGain = 0.0f, wet1 = 0.0f, wet2 = 0.0f;
    /* Must agree with the factors above: the constructor computes the gains from those, not from
       these, so 70 here goes with room 0.7. */
    int values[numParameters] { 70, 50, 100, 20 };
};
