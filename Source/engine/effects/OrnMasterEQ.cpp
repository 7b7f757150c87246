#include "OrnMasterEQ.h"
#include "FastMath.h"
#include "Lanes.h"
#include "OutputShelfPair.h"
#include "RampManager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
    constexpr OrnEffect::Parameter parameterInfo[OrnMasterEQ::numParameters] = {
        { "EQ:LOW", -18, 18, 0 },
        { "EQ:HIGH", -18, 18, 0 },
        { "EQ:GAIN", -18, 18, 0 },
    };

    constexpr int chunk = 512;
    constexpr double pi = 3.141592653589793;

    // Adding and removing a tiny constant rounds values near the denormal range to exactly 0
    // without a branch. The constant must be tiny: one as large as 1 would round every state to
    // steps of 6e-8, which freezes decaying states above the gate's threshold (so the equaliser
    // never rests) and leaves the DC blocker holding an offset instead of settling to 0.
    float flushTiny (float x) noexcept
    {
        constexpr float tiny = 1.0e-20f;
        return (x + tiny) - tiny;
    }
}

OrnMasterEQ::OrnMasterEQ() : OrnEffect (parameterInfo)
{
    prepare (sampleRate);
}

void OrnMasterEQ::prepare (double rate)
{
    OrnFX::prepare (rate);

    lowShelf.k = std::tan (lowShelf.frequency * pi / rate);
    // The high shelf is the low-shelf design mirrored about a quarter of the rate, hence the
    // cotangent of its corner.
    highShelf.k = std::tan ((pi - 2.0 * pi * highShelf.frequency / rate) * 0.5);
    designLowShelf();
    designHighShelf();

    dcCoefficient = (float) (1.0 - 16.0 / rate);
    states[0] = states[1] = {};
}

void OrnMasterEQ::designLowShelf()
{
    const double v = fastPow (10.0, lowShelf.gainDb * 0.05);
    const double k = lowShelf.k;

    // A cut is the exact inverse of the boost of the same size, so +g and -g mirror each other.
    if (v >= 1.0)
    {
        lowShelf.b0 = (float) ((1.0 + v * k) / (1.0 + k));
        lowShelf.b1 = (float) ((v * k - 1.0) / (1.0 + k));
        lowShelf.a1 = (float) ((1.0 - k) / (1.0 + k));
    }
    else
    {
        const double kv = (double) (float) (k / v);
        lowShelf.b0 = (float) ((1.0 + k) / (1.0 + kv));
        lowShelf.b1 = (float) ((k - 1.0) / (1.0 + kv));
        lowShelf.a1 = (float) ((1.0 - kv) / (1.0 + kv));
    }
}

void OrnMasterEQ::designHighShelf()
{
    const double v = fastPow (10.0, highShelf.gainDb * 0.05);
    const double k = highShelf.k;

    if (v >= 1.0)
    {
        highShelf.b0 = (float) ((1.0 + v * k) / (1.0 + k));
        highShelf.b1 = (float) ((1.0 - v * k) / (1.0 + k));
        highShelf.a1 = (float) ((k - 1.0) / (1.0 + k));
    }
    else
    {
        const double kv = k / v;
        highShelf.b0 = (float) ((1.0 + k) / (1.0 + kv));
        highShelf.b1 = (float) ((1.0 - k) / (1.0 + kv));
        highShelf.a1 = (float) ((kv - 1.0) / (kv + 1.0));
    }
}

void OrnMasterEQ::setParameter (int index, int value)
{
    // A damaged program byte must never become a +127 dB boost, so the range is enforced here.
    if (! takeValue (index, value))
        return;

    switch (index)
    {
        case 0:
            lowShelf.gainDb = value;
            designLowShelf();
            break;

        case 1:
            highShelf.gainDb = value;
            designHighShelf();
            break;

        default:
            gainFactor = (float) fastPow (10.0, value * 0.05);
            startOutputGainRamp();
            break;
    }
}

void OrnMasterEQ::setOutputLevel (float newLevel)
{
    level = newLevel;
    startOutputGainRamp();
}

void OrnMasterEQ::startOutputGainRamp()
{
    outputGainTarget = level * level * gainFactor;

    rampTo (outputGain, outputGainTarget);
}

float OrnMasterEQ::processChannel (float x, ChannelState& state) const noexcept
{
    const float s = highShelf.b0 * x + highShelf.b1 * state.input + highShelf.a1 * state.highShelf;
    const float t = lowShelf.b0 * s + lowShelf.b1 * state.highShelf + lowShelf.a1 * state.lowShelf;
    const float u = t - state.lowShelf + dcCoefficient * state.dcBlocker;

    state.input = flushTiny (x);
    state.highShelf = flushTiny (s);
    state.lowShelf = flushTiny (t);
    state.dcBlocker = flushTiny (u);
    return u;
}

void OrnMasterEQ::process (float* left, float* right)
{
    if (! gateOpen (*left, *right))
        return;

    const float outLeft = processChannel (*left, states[0]);
    const float outRight = processChannel (*right, states[1]);
    *left = outputGain * outLeft;
    *right = outputGain * outRight;

    updateGate (std::max (std::abs (states[0].lowShelf), std::abs (states[1].lowShelf)));
}

void OrnMasterEQ::processBlock (float* left, float* right, int n)
{
    auto gated = [this] (float* l, float* r, int m) { processGated (l, r, m); };
    auto open = [this] (float* l, float* r, int m, int lastInput)
    {
        runOpen (l, r, m, lastInput, [] (Lanes y) noexcept { return y; });
    };

    forEachChunk (left, right, n, chunk, gated, open);
}

void OrnMasterEQ::processBlockThroughShelves (float* left, float* right, int n, OutputShelf& shelfLeft, OutputShelf& shelfRight)
{
    auto gated = [this, &shelfLeft, &shelfRight] (float* l, float* r, int m)
    {
        processGated (l, r, m);
        OutputShelf::processPair (shelfLeft, shelfRight, l, r, m);
    };

    // The shelves take each pair of outputs while it is still in a register.
    auto open = [this, &shelfLeft, &shelfRight] (float* l, float* r, int m, int lastInput)
    {
        OutputShelfPair shelves (shelfLeft, shelfRight);
        runOpen (l, r, m, lastInput, [&shelves] (Lanes y) noexcept { return shelves.step (y); });
        shelves.store (shelfLeft, shelfRight);
    };

    forEachChunk (left, right, n, chunk, gated, open);
}

template <typename Output>
void OrnMasterEQ::runOpen (float* l, float* r, int m, int lastInput, Output&& output) noexcept
{
    // The high shelf of one sample and the low shelf, DC blocker and gain of the sample
    // before run in the same instructions: lanes 2 and 3 hold the high shelf's left and
    // right, lanes 0 and 1 the rest, one sample behind.
    const Lanes b0 = Lanes::lowsOf (Lanes::all (lowShelf.b0), Lanes::all (highShelf.b0));
    const Lanes b1 = Lanes::lowsOf (Lanes::all (lowShelf.b1), Lanes::all (highShelf.b1));
    const Lanes a1 = Lanes::lowsOf (Lanes::all (lowShelf.a1), Lanes::all (highShelf.a1));
    const Lanes dc = Lanes::all (dcCoefficient), gain = Lanes::all (outputGain), tiny = Lanes::all (1.0e-20f);
    auto flush = [tiny] (Lanes x) noexcept { return (x + tiny) - tiny; };

    const Lanes input = Lanes::pair (states[0].input, states[1].input);
    const Lanes high = Lanes::pair (states[0].highShelf, states[1].highShelf);
    const Lanes low = Lanes::pair (states[0].lowShelf, states[1].lowShelf);
    const Lanes blocker = Lanes::pair (states[0].dcBlocker, states[1].dcBlocker);

    // filtered: this step's results [low shelf of the sample before, high shelf of this one];
    // past: the flushed inputs of both, which were [high shelf, input] one step earlier;
    // recent: the flushed results of the step before; dcState: the DC blocker's state.
    Lanes filtered = Lanes::pair (0.0f, 0.0f);
    Lanes past = Lanes::lowsOf (high, input), recent = Lanes::lowsOf (low, high), dcState = blocker;

    // Lanes 0 and 1 of the low-shelf state after each sample, for the gate.
    float lows[2 * chunk + 2];

    auto step = [&] (Lanes x) noexcept
    {
        const Lanes in = Lanes::highThenLow (filtered, x);
        filtered = b0 * in + b1 * past + a1 * recent;
        const Lanes u = filtered - recent + dc * dcState;

        past = flush (in);
        recent = flush (filtered);
        dcState = flush (u);
        return gain * u;
    };

    // The first step only starts the pipe: its lanes 0 and 1 belong to no sample, and the
    // states they left are put back.
    step (Lanes::pair (l[0], r[0]));
    past = Lanes::lowThenHigh (high, past);
    recent = Lanes::lowThenHigh (low, recent);
    dcState = blocker;

    // Step j takes sample j and gives sample j - 1's output. The gate looks at no state before
    // the last audible input, so the steps wholly before it keep none.
    auto fourSteps = [&] (int j, auto keepStates) noexcept
    {
        constexpr bool keep = decltype (keepStates)::value;
        Lanes x0, x1, x2, x3;
        Lanes::loadPairs (l + j, r + j, x0, x1, x2, x3);
        const Lanes y0 = output (step (x0));
        if constexpr (keep) recent.store (lows + 2 * (j - 1));
        const Lanes y1 = output (step (x1));
        if constexpr (keep) recent.store (lows + 2 * j);
        const Lanes y2 = output (step (x2));
        if constexpr (keep) recent.store (lows + 2 * (j + 1));
        const Lanes y3 = output (step (x3));
        if constexpr (keep) recent.store (lows + 2 * (j + 2));
        Lanes::storePairs (y0, y1, y2, y3, l + j - 1, r + j - 1);
    };

    const int unkept = std::min (m, lastInput + 1);
    int j = 1;
    for (; j + 4 <= unkept; j += 4)
        fourSteps (j, std::false_type {});
    for (; j + 4 <= m; j += 4)
        fourSteps (j, std::true_type {});

    for (; j < m; ++j)
    {
        const Lanes out = output (step (Lanes::pair (l[j], r[j])));
        recent.store (lows + 2 * (j - 1));
        l[j - 1] = out.first();
        r[j - 1] = out.second();
    }

    // The last sample's input state, before the final step pushes nothing after it.
    alignas (16) float inputs[4];
    past.store (inputs);

    const Lanes out = output (step (Lanes::pair (0.0f, 0.0f)));
    recent.store (lows + 2 * (m - 1));
    l[m - 1] = out.first();
    r[m - 1] = out.second();

    states[0] = { inputs[2], past.first(), recent.first(), dcState.first() };
    states[1] = { inputs[3], past.second(), recent.second(), dcState.second() };

    silenceCounter = counterAfterOpenRun (silenceCounter, silenceHold, m, lastInput, [&lows] (int k)
    {
        return isAudible (std::max (std::abs (lows[2 * k]), std::abs (lows[2 * k + 1])));
    });
}

void OrnMasterEQ::processGated (float* left, float* right, int n)
{
    ChannelState stateLeft = states[0], stateRight = states[1];
    int counter = silenceCounter;
    const int hold = silenceHold;
    const float gain = outputGain;

    for (int i = 0; i < n; ++i)
    {
        if (! gateOpen (counter, hold, left[i], right[i]))
            continue;

        const float outLeft = processChannel (left[i], stateLeft);
        const float outRight = processChannel (right[i], stateRight);
        left[i] = gain * outLeft;
        right[i] = gain * outRight;

        updateGate (counter, hold, std::max (std::abs (stateLeft.lowShelf), std::abs (stateRight.lowShelf)));
    }

    states[0] = stateLeft;
    states[1] = stateRight;
    silenceCounter = counter;
}

bool OrnMasterEQ::isRamping (const RampManager& manager) const noexcept
{
    return OrnFX::isRamping (manager) || manager.isRamping (&outputGain);
}
