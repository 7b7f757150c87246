#pragma once

#include "Lanes.h"
#include "OrnCore.h"

/** Both sources' four-pole filters side by side: the coefficients at a filter index, the
    per-step state in registers, and the loops that run a host sample's oversampled steps.

    Only the voice's per-sample stages include this: with internal linkage each of its runs
    inlines into its one caller whatever its size, which keeps the filters' state in
    registers. */
namespace
{
    /** Pole (lane 0) and loop all-pass (lane 1) of a filter at filter index x, interpolated
        between the two notes around it. */
    inline Lanes filterPointAt (const float (*points)[4], float x) noexcept
    {
        const int i = (int) x;
        const Lanes lo = Lanes::loadAligned (points[i]);
        return lo + (lo.upper() - lo) * Lanes::all (x - (float) i);
    }

    /** Both sources' points at once: poles in lanes 0 and 1, loop all-passes in lanes 2 and 3,
        each lane the same arithmetic as filterPointAt. */
    inline Lanes filterPointsAt (const float (*points)[4], Lanes x) noexcept
    {
        int whole[2];
        const Lanes fraction = x - Lanes::truncated (x, whole);
        const Lanes a = Lanes::loadAligned (points[whole[0]]), b = Lanes::loadAligned (points[whole[1]]);
        const Lanes lo = Lanes::zip (a, b), hi = Lanes::zipHigh (a, b);
        return lo + (hi - lo) * Lanes::lowsOf (fraction, fraction);
    }

    /** Both four-pole filters' per-step state, kept in registers for the oversampled loop. */
    struct LadderPair
    {
        Lanes s1, s2, s3, s4, f, mean;
        Lanes offset, meanRate; // the dither less the DC estimate, and the estimate's step per host sample
        Lanes pole, hold, allpass, allpassGain, k, kMagnitude, k8, gain, hold4;
        bool startUp = false; // whether some lane's resonance can kick a silent filter into oscillation

        /** hold = 1 - pole and allpassGain = 1 - allpass^2, so that the feedback path is as
            short as the arithmetic allows. */
        inline Lanes step (Lanes w) noexcept
        {
            return startUp ? stepWith<true> (w) : stepWith<false> (w);
        }

        /** One step, with the start-up kick tested or (when no lane can need it) not. It returns
            the last pole before the output gain: the decimators apply that as they take the
            samples in, which leaves the filters' loop one register more. */
        template <bool testStartUp>
        inline Lanes stepWith (Lanes w) noexcept
        {
            const Lanes z = w + offset;

            if (testStartUp)
            {
                const Lanes energy = Lanes::abs (s1) + Lanes::abs (s2) + Lanes::abs (s3) + Lanes::abs (s4);
                s1 = Lanes::select (k, Lanes::all (0.2f), energy, Lanes::all (0.001f), k8, s1);
            }

            const Lanes u = allpass * f + s4;
            const Lanes e = allpassGain * f - allpass * s4;
            f = u;

            // Saturated feedback sign(e) * (1 - r^5), r = 1 - min(|e|, 1), folded into x0.
            const Lanes r = Lanes::headroom (e);
            const Lanes r2 = r * r;
            const Lanes ks = Lanes::withSign (kMagnitude, e);
            const Lanes ksr = ks * r, r4 = r2 * r2;
            const Lanes x0 = (z - ks) + ksr * r4;

            // The last pole is computed straight from x0 and the old states (a s4 + h a s3 +
            // h^2 a s2 + h^3 a s1 + h^4 x0), so that the feedback loop, which runs through it,
            // waits for one multiply-add where the chain of four poles would take four.
            const Lanes old = pole * s4 + hold * (pole * s3 + hold * (pole * s2 + hold * (pole * s1)));
            const Lanes base = old + hold4 * (z - ks);

            s1 = pole * s1 + hold * x0;
            s2 = pole * s2 + hold * s1;
            s3 = pole * s3 + hold * s2;
            s4 = base + (hold4 * ksr) * r4;
            return s4;
        }

        inline void setCoefficients (Lanes a, Lanes p) noexcept
        {
            pole = a;
            hold = Lanes::all (1.0f) - a;
            const Lanes h2 = hold * hold;
            hold4 = h2 * h2;
            allpass = p;
            allpassGain = Lanes::all (1.0f) - p * p;
        }
    };

    using Row = OrnCore::LaneState::Row;

    /** The filters' inputs lose their DC through an estimate that moves by a hundred-
        thousandth of an oversampled step, far too little to change within a host sample: it is
        held over the block and stepped at its end, from the block's last input, by the factor
        of the block's steps. */
    void loadLadder (LadderPair& ladder, OrnCore::LaneState& lanes, Lanes dither) noexcept
    {
        ladder.s1 = Lanes::loadAligned (lanes[Row::s1]); ladder.s2 = Lanes::loadAligned (lanes[Row::s2]);
        ladder.s3 = Lanes::loadAligned (lanes[Row::s3]); ladder.s4 = Lanes::loadAligned (lanes[Row::s4]);
        ladder.f = Lanes::loadAligned (lanes[Row::feedback]); ladder.mean = Lanes::loadAligned (lanes[Row::mean]);
        ladder.offset = dither - ladder.mean;
    }

    void storeLadder (const LadderPair& ladder, OrnCore::LaneState& lanes, Lanes lastInput) noexcept
    {
        ladder.s1.storeAligned (lanes[Row::s1]); ladder.s2.storeAligned (lanes[Row::s2]);
        ladder.s3.storeAligned (lanes[Row::s3]); ladder.s4.storeAligned (lanes[Row::s4]);
        ladder.f.storeAligned (lanes[Row::feedback]);
        (ladder.mean + (lastInput - ladder.mean) * ladder.meanRate).storeAligned (lanes[Row::mean]);
    }

    /** Both filters over a block of inputs, their state taken from and put back into the lane
        rows, so that the loop has the registers to itself; with poles, the coefficients of
        every step. */
    template <bool testStartUp>
    void runLadder (LadderPair ladder, OrnCore::LaneState& lanes, const Lanes* input, Lanes* output, int n, Lanes dither,
                    const Lanes* poles, const Lanes* allpasses) noexcept
    {
        loadLadder (ladder, lanes, dither);

        if (poles != nullptr)
            for (int i = 0; i < n; ++i)
            {
                ladder.setCoefficients (poles[i], allpasses[i]);
                output[i] = ladder.stepWith<testStartUp> (input[i]);
            }
        else
        {
            // Two steps a turn: fewer register copies between the steps than one a turn.
            int i = 0;
            for (; i + 1 < n; i += 2)
            {
                output[i] = ladder.stepWith<testStartUp> (input[i]);
                output[i + 1] = ladder.stepWith<testStartUp> (input[i + 1]);
            }
            if (i < n)
                output[i] = ladder.stepWith<testStartUp> (input[i]);
        }

        storeLadder (ladder, lanes, input[n - 1]);
    }

    /** The commonest block, free of events and of both kinds of FM: the oscillators' straight
        lines run inside the filters' loop, with the very steps of the separate loops, so that
        the inputs do not pass through memory. The first step takes the line's start plus the
        carried residual, every later one the line from start. */
    template <bool testStartUp, bool mixes, int fixedSteps>
    void runSteadyLadder (LadderPair ladder, OrnCore::LaneState& lanes, Lanes first, Lanes start, Lanes outStep, Lanes mixGain,
                          Lanes mixAdd, Lanes* output, int steps, Lanes dither) noexcept
    {
        auto mixed = [mixGain, mixAdd] (Lanes x) { return mixes ? x * mixGain + mixAdd : x; };
        const int n = fixedSteps > 0 ? fixedSteps : steps;

        loadLadder (ladder, lanes, dither);
        output[0] = ladder.stepWith<testStartUp> (mixed (first));
        Lanes out = start + outStep;
        output[1] = ladder.stepWith<testStartUp> (mixed (out));

        for (int i = 2; i < n; i += 2) // every factor is even
        {
            out = out + outStep;
            output[i] = ladder.stepWith<testStartUp> (mixed (out));
            out = out + outStep;
            output[i + 1] = ladder.stepWith<testStartUp> (mixed (out));
        }

        storeLadder (ladder, lanes, mixed (out));
    }

    /** The same at the lowest factor with its step count known, so that its loop unrolls. */
    template <bool testStartUp, bool mixes>
    void runSteadyLadderFor (LadderPair ladder, OrnCore::LaneState& lanes, Lanes first, Lanes start, Lanes outStep, Lanes mixGain,
                             Lanes mixAdd, Lanes* output, int n, Lanes dither) noexcept
    {
        if (n == 4)
            runSteadyLadder<testStartUp, mixes, 4> (ladder, lanes, first, start, outStep, mixGain, mixAdd, output, n, dither);
        else
            runSteadyLadder<testStartUp, mixes, 0> (ladder, lanes, first, start, outStep, mixGain, mixAdd, output, n, dither);
    }
}
