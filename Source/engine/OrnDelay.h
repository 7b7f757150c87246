#pragma once

#include "OrnFX.h"

#include <cstdint>
#include <vector>

/** Mono echo up to 900 ms with feedback; DL:DAMP narrows the band of the repeats from both ends.
    Mono in (left), the same sample out on both channels. */
class OrnDelay final : public OrnFX
{
public:
    static constexpr int numParameters = 4;

    OrnDelay();

    void prepare (double rate) override;

    int getNumParameters() const override { return numParameters; }
    void setParameter (int index, int value) override;
    int getParameter (int index) const override;
    int getParameterMin (int index) const override;
    int getParameterMax (int index) const override;
    int getParameterDefault (int index) const override;
    const char* getParameterName (int index) const override;

    void process (float* left, float* right) override;

    /** Sets both band-limiting filters of the repeats for a DL:DAMP value. */
    void designDamping (int damp);

private:
    static int delayForTime (int time);
    void rampTo (float& value, float target);

    static constexpr int lineLength = 65536;

    int values[numParameters] { 50, 0, 0, 0 };
    float feedbackTarget = 0.0f, feedback = 0.0f;
    int delay = 5512;
    float mixTarget = 0.0f, mix = 0.0f;

    float highPassA1 = 0.0f, highPassB0 = 1.0f, highPassB1 = 0.0f;
    float lowPassA1 = 0.0f, lowPassB0 = 1.0f, lowPassB1 = 0.0f;
    float previousDelayed = 0.0f, previousHighPass = 0.0f, previousLowPass = 0.0f;

    // 16-bit storage halves the line's memory; the power-of-two length wraps by masking.
    std::vector<int16_t> line;
    int writeIndex = 0;
};
