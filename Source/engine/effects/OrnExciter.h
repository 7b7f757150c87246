#pragma once

#include "OrnEffect.h"

#include <cstdint>

/** Brightens the voice: a short fractional delay whose first and second differences are mixed
    back in. Mono in (left), the same sample out on both channels. */
class OrnExciter final : public OrnEffect
{
public:
    static constexpr int numParameters = 2;

    OrnExciter();

    void prepare (double rate) override;

    void setParameter (int index, int value) override;

    void process (float* left, float* right) override;
    void processBlock (float* left, float* right, int n) override;
    bool isRamping (const RampManager& manager) const noexcept override;

private:
    void processGated (float* left, float* right, int n);
    void fillReadTable (float delay, uint32_t delayBits) noexcept;
    /** One sample at write position w, reading between history positions k0 and k1: stores the
        histories and returns the output; a and b receive the two reads, which the gate follows. */
    float excite (float x, int w, int k0, int k1, float fraction, float twiceMix, float bypass, float& a, float& b) noexcept;
    void runSingle (float* left, float* right, int n, float* as, float* bs) noexcept;
    void runLanes (float* left, float* right, int n, float* as, float* bs) noexcept;

    static constexpr int chunk = 512;

    static constexpr int historySize = 32;

    int writeIndex = 0;
    float frequencyTarget = 0.0f, frequency = 0.0f;
    float mixTarget = 0.0f, mix = 0.1f;
    float inputHistory[historySize] {};
    float differenceHistory[historySize] {};

    // Where each write position reads, for the delay whose bits the table was filled for (at
    // first none: the bits of a NaN that the delay never is).
    uint32_t tableDelayBits = 0xffffffffu;
    int readFrom[historySize] {}, readTo[historySize] {};
    float readFraction[historySize] {};

    // The same reads as distances back in time, for the vector loop: each write position
    // reads nearest and nearest - 1 samples back or, where farther is set, one sample further
    // back each. Doubled, so that four positions in a row never wrap.
    bool readsInLanes = false;
    int nearest = 2;
    float laneFraction[2 * historySize] {};
    uint32_t farther[2 * historySize] {};
};
