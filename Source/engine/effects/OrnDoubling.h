#pragma once

#include "OrnDelayLine.h"
#include "OrnFX.h"

/** Mixes a short delayed copy (up to 100 ms) into the voice, with optional feedback for a slap
    sound. Mono in (left), the same sample out on both channels. */
class OrnDoubling final : public OrnFX
{
public:
    static constexpr int numParameters = 2;

    OrnDoubling();

    void prepare (double rate) override;

    int getNumParameters() const override { return numParameters; }
    void setParameter (int index, int value) override;
    int getParameter (int index) const override;
    int getParameterMin (int index) const override;
    int getParameterMax (int index) const override;
    int getParameterDefault (int index) const override;
    const char* getParameterName (int index) const override;

    void process (float* left, float* right) override;
    void processBlock (float* left, float* right, int n) override;
    bool isRamping (const RampManager& manager) const noexcept override;

private:
    void designFilters();
    void processGated (float* left, float* right, int n);
    void rampTo (float& value, float target);

    static constexpr int lineLength = 8192;

    int values[numParameters] { 30, 0 };
    int delay = 1323;
    float feedbackTarget = 0.0f, feedback = 0.0f;
    float wetTarget = 0.0f, wet = 0.0f;

    // A DC blocker and a top-end low-pass on the delayed signal.
    OrnDelayLine line { lineLength };
};
