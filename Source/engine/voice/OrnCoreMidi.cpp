/*
 * Turns MIDI messages and program values into the two sources' converter voltages. handleMidi()
 * records gates, target note and controller values; runControlBlock() later reads them, settles
 * breath mode and glide rate, and on its slower ticks moves the glide and calls envelopeStep().
 * That steps the envelopes, then runs computeConverter() before computeVoltages(), which combines
 * envelope, breath and pitch codes and leaves the voltages in hostLanes.
 */
#include "OrnCore.h"
#include "SoundFontPlayerState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "FastMath.h"
#include "VoiceMath.h"
#include "VoiceTables.h"

// The voice reproduces fixed-point hardware: its idle watch, ramps and regime switches compare
// floats for exact equality on purpose.
#if defined (__GNUC__)
 #pragma GCC diagnostic ignored "-Wfloat-equal"
#endif

using namespace orkvoice;

//==============================================================================
void OrnCore::setGates()
{
    for (auto& s : src)
    {
        s.gate = true;
        s.retrigger = true;
    }
}

void OrnCore::noteOn (int n)
{
    // heldCount must be read before it becomes 1 below: it tells a detached note, which jumps to
    // pitch and opens the gates, from a legato one, which glides and retriggers only when
    // parameter 62 is 1.
    if (heldCount == 0 || values[62] == 1)
        soundFontNoteOn (n, heldCount > 0);

    targetNote = (float) n;
    if (heldCount == 0)
        glideNote = (float) n;

    if (values[62] == 1 || heldCount + 1 == 1)
        setGates();

    // The newest note replaces the others: after 60 and then 64, releasing 64 closes the gates
    // even with key 60 still down.
    std::fill (std::begin (heldNotes), std::end (heldNotes), 0);
    heldNotes[n] = 1;
    heldCount = 1;
}

void OrnCore::noteOff (int n)
{
    if (heldNotes[n] > 0)
        --heldNotes[n];

    heldCount = 0;
    for (int c : heldNotes)
        heldCount += c;

    if (heldCount == 0)
    {
        for (auto& s : src)
        {
            s.gate = false;
            s.retrigger = false;
        }
        return;
    }

    // The count above zero guarantees a positive entry, so the search ends inside the array.
    int lowest = 0;
    while (heldNotes[lowest] <= 0)
        ++lowest;

    targetNote = (float) lowest;

    if (values[62] == 1)
    {
        setGates();
        soundFontNoteOn (lowest, true);
    }
}

void OrnCore::handleMidi (int status, int data1, int data2)
{
    status &= 0xff;
    data1 &= 0x7f;
    data2 &= 0x7f;

    if (status >= 0xf0)
        return;

    markDirty();

    int kind = status & 0xf0;
    if (kind == 0x90 && data2 == 0)
        kind = 0x80;

    switch (kind)
    {
        case 0x90: noteOn (data1); break;
        case 0x80: noteOff (data1); break;

        case 0xb0:
        {
            const int k = data1, v = data2;
            controllers[k] = (uint8_t) v;

            if (k == breathCC)
            {
                // The fine byte is the last one stored for breathCC + 32; its own message does not
                // move the breath, so it counts from the next coarse byte on. Full scale is 16383
                // * 0.00006103888 = 1.
                if (breathCC < 32 && fourteenBit)
                    takeBreath ((float) (v * 128 + controllers[k + 32]) * 0.00006103888f, 0.125f);
                else
                    takeBreath ((float) v * 0.007874016f, 0.125f);
            }
            else if (k == breathCC + 32)
                fourteenBit = true;
            else if (k == glideCC)
            {
                glideValue = (float) v / 127.0f;
                liveGlide.store (glideValue, std::memory_order_relaxed);
            }
            else if (k == vibratoCC)
                vibratoValue = (float) v / 127.0f;
            break;
        }

        case 0xd0:
            // Number 96 selects channel pressure. The three tests are independent, so one message
            // can drive breath, glide and vibrato together, while a control change stops at its
            // first match.
            if (breathCC == 96)
                takeBreath ((float) data1 / 127.0f, 1.0f);
            if (glideCC == 96)
            {
                glideValue = (float) data1 / 127.0f;
                liveGlide.store (glideValue, std::memory_order_relaxed);
            }
            if (vibratoCC == 96)
                vibratoValue = (float) data1 / 127.0f;
            break;

        case 0xe0:
            bend = (float) ((data2 * 128 + data1) - 8192) * 0.00012207031f;
            updateBendSemitones();
            liveBend.store (bend, std::memory_order_relaxed);
            break;

        default:
            break;
    }
}

void OrnCore::soundFontNoteOn (int note, bool legato)
{
    if (soundFontPlayer != nullptr)
        soundFontPlayer->noteOn ((float) std::clamp (note + values[87], 0, 127), legato);
}

//==============================================================================
void OrnCore::runControlBlock()
{
    if (requestedFactor.load (std::memory_order_acquire) != factorInUse)
        prepare (sampleRate);

    for (int i = 0; i < 2; ++i)
        if (designedHpf[i] != src[i].hpf)
        {
            designHighPass (i, src[i].hpf);
            designedHpf[i] = src[i].hpf;
        }

    if (dirty.load (std::memory_order_acquire) != 0)
    {
        // Cleared before resync(), so that this store cannot wipe a request raised while it runs.
        dirty.store (0, std::memory_order_release);
        resync();
    }

    // Breath smoothing.
    breathMode = currentBreathMode();
    const float time = currentSmoothingTime();
    // Both smoothing times are clamped to at least 0.0001 s, so the lowest setting means no
    // smoothing.
    instantBreath = breathMode != 2 && time <= 0.0001f;

    if (breathMode != previousBreathMode)
    {
        // A ramp left running would go on writing breathSmoothed under the new mode.
        if (ramp != nullptr)
            ramp->cancel (&breathSmoothed);
        previousBreathMode = breathMode;
        if (breathMode == 1)
            rampTo (breathSmoothed, breathRaw, time * (breathCC == 96 ? 1.0f : 0.125f));
    }

    if (instantBreath)
    {
        if (breathSmoothed != breathRaw && ramp != nullptr)
            ramp->cancel (&breathSmoothed);
        breathCoefficient = 0.0f;
    }
    else if (breathMode == 2)
        breathCoefficient = 0.0f;
    else if (breathMode == 1)
        breathCoefficient = 1.0f;
    else
        breathCoefficient = currentSmoothingCoefficient();

    zelBreath = breathMode == 2;

    // Glide rate: 0 jumps, 127 is the slowest.
    const int mode = values[78];
    if (mode == 0)
        glideRate = 0;
    else
    {
        // In mode 1 the larger of parameter 80 and the glide controller scales the rate. With
        // parameter 79 at 50, control 1 and glideDepth 0.5 the rate is 0.5 * 0.5 * 128 = 32.
        const float control = mode == 1 ? std::max ((float) values[80] / 100.0f, glideValue) : 1.0f;
        glideRate = std::clamp ((int) ((float) values[79] / 100.0f * control * glideDepth * 128.0f), 0, 127);
    }

    for (int i = 0; i < 2; ++i)
    {
        // Both corrections grow linearly over ten units and then hold, without a jump: resonance
        // 55 gives a feedback scale of 1.125, and 74 an offset of 0.275.
        const float r = src[i].resonance;
        hostLanes[SourceLanes::resoOffset][i] = r >= 79.0f ? 0.55f : (r > 69.0f ? (r - 69.0f) * 0.055f : 0.0f);
        hostLanes[SourceLanes::feedbackScale][i] = r >= 60.0f ? 1.25f : (r > 50.0f ? 1.0f + (r - 50.0f) * 0.025f : 1.0f);
    }

    if (tickCountdown <= 0)
    {
        tickCountdown = 16;

        // The displays read the sources' pitch; once per tick is more than they can show.
        for (int t = 0; t < numScopeTaps; ++t)
            taps[t]->note.store (std::max (0.0f, hostLanes[SourceLanes::pitch][t & 1]), std::memory_order_relaxed);

        if (--envCountdown <= 0)
        {
            envCountdown = divider;
            envelopeStep (src[0]);
            envelopeStep (src[1]);
        }

        if (--glideCountdown <= 0)
        {
            glideCountdown = divider;

            if (glideRate > 0)
            {
                // Rate 32 moves 96 / 409.6, about 0.23 semitones, per glide step at stepScale 1.
                // The cap of 127 keeps the step above zero, and min and max stop it at the target.
                const float step = (float) (128 - glideRate) * 0.00244140625f * (float) stepScale;
                if (glideNote < targetNote)
                    glideNote = std::min (glideNote + step, targetNote);
                else if (glideNote > targetNote)
                    glideNote = std::max (glideNote - step, targetNote);
            }
            else
                glideNote = targetNote;
        }
    }
}

// Advances one envelope by a tick; its times index the 101-entry rate tables. Attack is linear in
// both modes, and 64-bit sums let it overshoot the 32-bit level before being held at the top.
// Reaching the top sets phase to 1, which lets breath take over in computeVoltages(). Sustain
// leaves the level untouched, even if its setting changes.
void OrnCore::stepEnvelope (Envelope& e, const uint64_t* inc, const uint64_t* mul)
{
    constexpr uint64_t top = 65535ull * 65536ull;
    uint64_t v = e.level;

    switch (e.state)
    {
        case 0:
        {
            const uint64_t next = v + inc[e.attack];
            if (next <= top)
                v = next;
            else
            {
                v = top;
                e.phase = 1;
                e.state = 1;
            }
            break;
        }
        case 1:
        case 3:
        {
            // The exponential step drops the fraction: an integer level of 1001 times one half
            // becomes 500. A factor below one therefore always reaches zero instead of creeping
            // towards it. The linear step tests first because the level is unsigned.
            const int r = e.state == 1 ? e.decay : e.release;
            if (e.mode == 1)
                v = v > inc[r] ? v - inc[r] : 0;
            else
                v = (((v >> 16) * mul[r]) >> 32) << 16;

            if (e.state == 1)
            {
                // Multiplying by 257 spreads a byte over 16 bits, so 255 becomes 65535, the
                // attack's top.
                const uint64_t s = (uint64_t) depthByte (e.sustain) * 257u;
                if (v <= s * 65536u)
                {
                    v = s * 65536u;
                    e.state = 2;
                }
            }
            break;
        }
        default:
            break;
    }

    e.level = (uint32_t) v;
}

// Runs one envelope tick for a source, restarting both envelopes from zero on a retrigger. When
// the gate closes, the amplifier envelope has already taken its step, so its release starts with
// the next tick, while the filter envelope, stepped later, releases in this one.
void OrnCore::envelopeStep (Source& s)
{
    auto restart = [&s]
    {
        for (auto* e : { &s.vcfEnv, &s.vcaEnv })
        {
            e->state = 0;
            e->level = 0;
            e->phase = 0;
        }
        s.pitchPhase = 0;
    };

    if (s.retrigger)
    {
        restart();
        s.retrigger = false;
    }

    const int q = s.vcaEnv.state;
    stepEnvelope (s.vcaEnv, incRate, mulRate);

    if (q == 3)
    {
        if (s.gate)
        {
            restart();
            stepEnvelope (s.vcaEnv, incRate, mulRate);
        }
    }
    else if (! s.gate)
    {
        s.vcfEnv.state = 3;
        s.vcaEnv.state = 3;
    }

    const int p = s.vcfEnv.state;
    stepEnvelope (s.vcfEnv, incRate, mulRate);
    if (p == 0 && s.vcfEnv.state == 1)
        s.pitchPhase = 1;

    s.gateCopy = s.gate;
    // After the gate closes, this ceiling fades out breath that is still blowing: with a step of
    // 15 it falls from 255 to 0 in 17 envelope ticks.
    s.breathLimit = s.gate ? 255 : std::max (0, s.breathLimit - breathLimitStep);

    computeConverter (s);
    computeVoltages (s, breathByte);
}

void OrnCore::deriveConverterInputs (Source& s) noexcept
{
    if (! lastControl.taken)
        return;

    const auto& c = lastControl;
    const int i = &s == &src[0] ? 0 : 1;
    const float pitch = hostLanes[SourceLanes::pitch][i];
    s.vcfNote = hostLanes[SourceLanes::lastVcfFreq][i] + c.analog + (pitch - 60.0f) * hostLanes[SourceLanes::lastKeyTrack][i] * 1.1111112f + 0.598f;
    s.vcfVibTerm = nearestInt (220.0f * c.vcfDepth * c.vibrato * 85.333336f);
    s.vcaVibTerm = nearestInt (c.vcaDepth * c.vibrato * 8192.0f);
}

void OrnCore::computeConverter (Source& s)
{
    deriveConverterInputs (s);

    const int base = &s == &src[0] ? 0 : 31;
    const int vcfDepth = values[&s == &src[0] ? 19 : 45];
    const int vcaDepth = values[&s == &src[0] ? 24 : 50];
    const int pitchDepth = values[base + 4];

    s.dF = depthByte (vcfDepth);
    s.dA = depthByte (vcaDepth);
    s.dP = depthByte (pitchDepth);

    const int vcfLevel = (int) (s.vcfEnv.level >> 16);
    const int vcaLevel = (int) (s.vcaEnv.level >> 16);
    s.eF = vcfLevel * s.dF / 256;
    s.eA = vcaLevel * s.dA / 256;
    s.eP = (vcfLevel * s.dP / 256) / 48;
    // Sustain's share of the pitch envelope, subtracted in computeVoltages() so that the pitch
    // settles near the played note. Sustain and depth bytes of 128 and 255 give eP 682 against sP
    // 680.
    s.sP = depthByte (s.vcfEnv.sustain) * s.dP / 48;

    s.negF = s.brVcfRaw < 0;
    s.negA = s.brVcaRaw < 0;
    s.negV = s.brVcoRaw < 0;
    s.bF = (s.negF ? -1 : 1) * depthByte (std::abs (s.brVcfRaw));
    s.bA = (s.negA ? -1 : 1) * depthByte (std::abs (s.brVcaRaw));
    s.bV = (s.negV ? -1 : 1) * (std::min (std::abs (s.brVcoRaw), 100) / 2);

    const float x = s.vcfNote - 87.79554f;
    // Two slopes that meet at x = -28.8, where both give 2457.6. Above it a semitone is worth
    // 85.33 codes, or 1024 an octave; below it 59.08, so low cutoffs use up the range more slowly.
    const float k = x * -0.03125f > 0.90000004f ? x * -59.076923f + 756.1847f : x * -85.333336f;
    s.cF = s.vcfVibTerm + nearestInt (8192.0f - k);
    s.cA = s.vcaVibTerm;
    s.cP = nearestInt (8192.0f - (71.2131f - hostLanes[SourceLanes::pitch][&s == &src[0] ? 0 : 1]) * 102.4f);
}

void OrnCore::computeVoltages (Source& s, int b)
{
    s.lastBreathByte = b;
    b = std::min ({ b, 255, s.breathLimit });

    const int f = ((b / 4) * s.bV) / 2;
    const int gF = b * s.bF;
    const int gA = b * s.bA;

    // Chooses what drives a destination. A negative breath amount is added to the envelope.
    // Otherwise the envelope leads until it has peaked and breath is at least as large; phase 2
    // then keeps breath in charge until a restart, even if it drops again. Zero depth means breath
    // alone.
    auto pick = [] (bool negative, int env, int depth, int& phase, int breath)
    {
        if (negative)
            return env + breath;
        if (depth == 0 || phase == 2)
            return breath;
        if (phase == 1 && breath >= env)
        {
            phase = 2;
            return breath;
        }
        return env;
    };

    const int e = pick (s.negF, s.eF, s.dF, s.vcfEnv.phase, gF);
    const int h = pick (s.negA, s.eA, s.dA, s.vcaEnv.phase, gA);
    const int l = pick (s.negV, s.eP, s.dP, s.pitchPhase, f);

    const int i = &s == &src[0] ? 0 : 1;
    // A larger cutoff code lowers its voltage, whereas the amplifier's sum is subtracted from 8191
    // first, so a larger drive raises it: h = 0 with cA = 0 gives code 8191, and h = 65025 gives
    // 63.
    setCutoffVoltage (i, 5.0f - (float) std::clamp (e / 4 + s.cF, 0, 13567) * converterStep);
    hostLanes[SourceLanes::vcaVoltage][i] = 5.0f - (float) (8191 - std::max (std::min (h / 8 + s.cA, 8191), -8191)) * converterStep;

    int n = l + s.cP - s.sP;
    // Envelope and bend can push the sum past either end, so it is held to 14 bits.
    n = std::clamp (n, 0, 16383);
    hostLanes[SourceLanes::pitchVoltage][i] = 5.0f - (float) n * converterStep;
}
