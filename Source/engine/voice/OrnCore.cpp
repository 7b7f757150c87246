/*
 * Sets up the voice core and lets it rest once it is silent. checkIdle counts the samples over
 * which the watched values stand still and then turns idle on; while idle, skip only advances the
 * noise and adds up the samples passed over. A pending change makes skip call resync, which moves
 * the countdowns to where they would have been and ends the rest.
 */
#include "OrnCore.h"

#include <algorithm>
#include <cmath>

#include "FastMath.h"

// The voice reproduces fixed-point hardware: its idle watch, ramps and regime switches compare
// floats for exact equality on purpose.
#if defined (__GNUC__)
 #pragma GCC diagnostic ignored "-Wfloat-equal"
#endif

//==============================================================================
OrnCore::ScopeTap::ScopeTap() : buffer (new std::atomic<float>[capacity])
{
    for (int i = 0; i < capacity; ++i)
        buffer[(size_t) i].store (0.0f, std::memory_order_relaxed);
}

void OrnCore::ScopeTap::reset (double rate) noexcept
{
    previousInput = previousOutput = 0.0f;
    sampleRate.store (rate, std::memory_order_relaxed);
    // Dividing by the rate keeps the time constant much the same at any rate; 44100 gives about
    // 0.99964.
    dcCoefficient = (float) (1.0 - 16.0 / rate);
}

//==============================================================================
OrnCore::OrnCore()
{
    silenceHold = 22050;

    for (int i = 0; i < 2; ++i)
    {
        auto& s = src[i];
        s.vcfEnv.mode = 0;
        s.vcaEnv.mode = 1;
        hostLanes[SourceLanes::phaseOffset][i] = i == 0 ? 0.0f : 0.22f;
        hostLanes[SourceLanes::pitchOffset][i] = i == 0 ? 0.0f : 0.005f;
    }

    for (int j = 0; j < 100; ++j)
        centRatio[j] = (float) fastExp2 ((double) ((float) j * 0.00083333335f));

    for (auto& t : taps)
        t = std::make_unique<ScopeTap>();

    // The links are plain pointers to taps owned here, so the taps must exist first.
    taps[4]->link.store (taps[2].get());
    taps[5]->link.store (taps[3].get());

    designBandPass();
    prepare (44100.0);
    envCountdown = divider + 1;
    tickCountdown = 0;
}

OrnCore::~OrnCore() = default;

OrnCore::ScopeTap* OrnCore::getScopeSource (int index) noexcept
{
    return index >= 0 && index < numScopeTaps ? taps[index].get() : nullptr;
}

void OrnCore::setRamp (RampManager* manager)
{
    OrnFX::setRamp (manager);
}

//==============================================================================
bool OrnCore::skip (int numSamples)
{
    flushScope();
    active = false;

    if (dirty.load (std::memory_order_acquire) != 0)
        resync();

    // resync clears idle, so a pending change also leaves here, and false tells the caller that
    // nothing was skipped.
    if (! idle)
        return false;

    skippedSamples += numSamples;

    // n steps of x := 5x + 1 (mod 2^16), composed by squaring rather than run one by one.
    uint32_t a = 5, b = 1, x = noise;
    for (uint32_t n = (uint32_t) std::max (0, numSamples); n != 0; n >>= 1)
    {
        // a and b hold the map for 1, 2, 4 and so on steps. From x = 1, n = 3 applies 5x + 1 and
        // then 25x + 6, giving 6 and then 156. With 16-bit values a * x + b still fits 32 bits.
        if ((n & 1u) != 0)
            x = (a * x + b) & 0xffffu;
        b = (a * b + b) & 0xffffu;
        a = (a * a) & 0xffffu;
    }
    noise = (uint16_t) x;

    return true;
}

void OrnCore::checkIdle (int numSamples)
{
    flushScope();
    liveVibrato.store (vibratoSmoothed, std::memory_order_relaxed);

    if (active || ! silent)
    {
        idleCounter = 0;
        return;
    }

    const float now[12] = { glideNote, breathSmoothed, vibratoSmoothed, bendSmoothed,
                            hostLanes[SourceLanes::lagNote][0], hostLanes[SourceLanes::lagNote][1],
                            hostLanes[SourceLanes::pitchDeviation][0], hostLanes[SourceLanes::pitchDeviation][1],
                            hostLanes[SourceLanes::smoothedWidth][0], hostLanes[SourceLanes::smoothedWidth][1],
                            hostLanes[SourceLanes::smoothedAmp][0], hostLanes[SourceLanes::smoothedAmp][1] };

    bool changed = false;
    for (int i = 0; i < 12; ++i)
        if (now[i] != watched[i])
        {
            // Entries before i are already equal, so copying from i on renews the whole set.
            std::copy (now + i, now + 12, watched + i);
            changed = true;
            break;
        }

    if (changed)
        idleCounter = 0;
    else
        idleCounter += numSamples;

    skippedSamples = 0;
    idle = idleCounter >= idleThreshold;
}

void OrnCore::resync()
{
    if (idle)
    {
        const int64_t a = skippedSamples;
        const int r = tickCountdown;
        int64_t ticks;

        if (a < r)
        {
            tickCountdown = r - (int) a;
            ticks = 0;
        }
        else
        {
            // With 5 left and 40 skipped, ticks fell at 5, 21 and 37: three ticks, and 13 samples
            // to the next.
            tickCountdown = 16 - (int) ((a - r) % 16);
            ticks = (a - r) / 16 + 1;
        }

        const int d = divider;
        // Wraps each countdown within 1..d: with d = 4, a count of 2 goes through 1 and 4 to 3
        // after three ticks.
        for (int* k : { &envCountdown, &glideCountdown })
            *k = (int) ((d + *k - 1 - (ticks % d)) % d) + 1;
    }

    idle = false;
    idleCounter = 0;
}
