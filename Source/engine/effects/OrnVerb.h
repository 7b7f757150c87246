#pragma once

#include "OrnEffect.h"

#include <cstdint>
#include <vector>

/** Stereo room: eight damped feedback combs in parallel and four all-passes in series per
    channel, the right channel's lines slightly longer to decorrelate the sides. */
class OrnVerb final : public OrnEffect
{
public:
    static constexpr int numParameters = 4;
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;

    OrnVerb();

    void prepare (double rate) override;

    void setParameter (int index, int value) override;

    void process (float* left, float* right) override;
    void processBlock (float* left, float* right, int n) override;

private:
    static constexpr int numCombLanes = 2 * numCombs;
    static constexpr int numAllPassLanes = 2 * numAllPasses;

    /** Every line of one kind sits back to back in one pool; each lane keeps the pool position
        it reads and writes next and the bounds it wraps within. Lanes 0..n-1 are the left
        channel's, n..2n-1 the right's. The combs are independent of each other, so their
        arithmetic runs across all sixteen lanes at once. */
    struct LinePool
    {
        std::vector<float> samples;
        std::vector<int32_t> lengths;
    };

    void resizeLines (double rate);
    void updateGains();

    float room = 0.7f, damp = 0.5f, wet = 0.2f, dry = 0.8f, width = 1.0f;

    LinePool combPool, allPassPool;
    alignas (16) int32_t combPosition[numCombLanes] {}, combStart[numCombLanes] {}, combEnd[numCombLanes] {};
    alignas (16) float combStore[numCombLanes] {};
    int32_t allPassPosition[numAllPassLanes] {}, allPassStart[numAllPassLanes] {}, allPassEnd[numAllPassLanes] {};

    float damp1 = 0.0f, feedback = 0.0f;
    float dryGain = 0.0f, wet1 = 0.0f, wet2 = 0.0f;
};
