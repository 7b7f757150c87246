#pragma once

#include "OrnEffect.h"

class OutputShelf;

/** The last stage of the instrument: a 250 Hz low shelf, a 5 kHz high shelf and a DC blocker per
    channel, then the output gain made of OUTPUT LEVEL and EQ:GAIN. It is never bypassed. */
class OrnMasterEQ final : public OrnEffect
{
public:
    static constexpr int numParameters = 3;

    OrnMasterEQ();

    void prepare (double rate) override;

    void setParameter (int index, int value) override;

    void process (float* left, float* right) override;
    void processBlock (float* left, float* right, int n) override;

    /** processBlock(), then the output shelves of the two channels on what it gives: the very
        samples of the two in turn, in one pass where the gate stays open. */
    void processBlockThroughShelves (float* left, float* right, int n, OutputShelf& shelfLeft, OutputShelf& shelfRight);
    bool isRamping (const RampManager& manager) const noexcept override;

    /** OUTPUT LEVEL as a factor 0..1; the output gain ramps to level squared times EQ:GAIN. */
    void setOutputLevel (float newLevel);

    /** Linear output gain applied to the signal at this moment; the engine scales the noise
        loop with it so that the noise follows OUTPUT LEVEL and EQ:GAIN. */
    float getOutputGain() const noexcept { return outputGain; }
    float getOutputGainTarget() const noexcept { return outputGainTarget; }

private:
    struct Shelf
    {
        double frequency, gainDb = 0.0, k = 0.0;
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
    };

    struct ChannelState
    {
        float input = 0.0f, highShelf = 0.0f, lowShelf = 0.0f, dcBlocker = 0.0f;
    };

    void designLowShelf();
    void designHighShelf();
    void startOutputGainRamp();
    float processChannel (float x, ChannelState& state) const noexcept;
    void processGated (float* left, float* right, int n);
    /** A chunk through which the gate stays open; output (pair) takes each pair of outputs on
        the way out, left and right in lanes 0 and 1. */
    template <typename Output>
    void runOpen (float* l, float* r, int m, int lastInput, Output&& output) noexcept;

    Shelf lowShelf { 250.0 }, highShelf { 5000.0 };
    float dcCoefficient = 0.0f;
    ChannelState states[2];
    float gainFactor = 1.0f;
    float level = 1.0f;
    float outputGainTarget = 1.0f;
    float outputGain = 1.0f;
};
