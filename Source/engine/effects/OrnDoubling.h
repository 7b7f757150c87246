#pragma once

#include "OrnDelayLine.h"
#include "OrnEffect.h"

/** Mixes a short delayed copy (up to 100 ms) into the voice, with optional feedback for a slap
    sound. Mono in (left), the same sample out on both channels. */
class OrnDoubling final : public OrnEffect
{
public:
    static constexpr int numParameters = 2;

    OrnDoubling();

    void prepare (double rate) override;

    void setParameter (int index, int value) override;

    void process (float* left, float* right) override;
    void processBlock (float* left, float* right, int n) override;
    bool isRamping (const RampManager& manager) const noexcept override;

private:
    void designFilters();
    void processGated (float* left, float* right, int n);

    static constexpr int lineLength = 8192;

    int delay = 1323;
    float feedbackTarget = 0.0f, feedback = 0.0f;
    float wetTarget = 0.0f, wet = 0.0f;

    // A DC blocker and a top-end low-pass on the delayed signal.
    OrnDelayLine line { lineLength };
};
