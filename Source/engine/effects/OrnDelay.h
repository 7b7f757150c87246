#pragma once

#include "OrnDelayLine.h"
#include "OrnEffect.h"

/** Mono echo up to 900 ms with feedback; DL:DAMP narrows the band of the repeats from both ends.
    Mono in (left), the same sample out on both channels. */
class OrnDelay final : public OrnEffect
{
public:
    static constexpr int numParameters = 4;

    OrnDelay();

    void prepare (double rate) override;

    void setParameter (int index, int value) override;

    void process (float* left, float* right) override;
    void processBlock (float* left, float* right, int n) override;
    bool isRamping (const RampManager& manager) const noexcept override;

    /** Sets both band-limiting filters of the repeats for a DL:DAMP value. */
    void designDamping (int damp);

private:
    static int delayForTime (int time);
    void processGated (float* left, float* right, int n);

    static constexpr int lineLength = 65536;

    float feedbackTarget = 0.0f, feedback = 0.0f;
    int delay = 5512;
    float mixTarget = 0.0f, mix = 0.0f;

    OrnDelayLine line { lineLength };
};
