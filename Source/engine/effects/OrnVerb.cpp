#include "OrnVerb.h"
#include "Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

// Where the build may use 256-bit vectors, the two channels' comb groups share one and the
// all-passes take eight samples a step: the same operations lane by lane as the four-lane
// loops, in half the instructions.
#if defined (ORK_LANES_SSE2) && defined (__AVX__)
 #include <immintrin.h>
 #define ORK_VERB_WIDE_COMBS 1
#endif

namespace
{
    constexpr OrnEffect::Parameter parameterInfo[OrnVerb::numParameters] = {
        { "RV:TIME", 0, 100, 70 },
        { "RV:DAMP", 0, 100, 50 },
        { "RV:WIDTH", 0, 100, 100 },
        { "RV:MIX", 0, 100, 20 },
    };

    // Mutually prime-ish lengths at 44.1 kHz keep the combs' echoes from piling up on each other.
    constexpr int combLengths[OrnVerb::numCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    constexpr int allPassLengths[OrnVerb::numAllPasses] = { 556, 441, 341, 225 };
    constexpr int rightSpread = 23;

    constexpr float inputGain = 0.015f;
    constexpr float allPassFeedback = 0.5f;

    size_t lengthAtRate (int lengthAt44k, double rate)
    {
        return (size_t) std::max<int64_t> (1, (int64_t) ((double) lengthAt44k * rate) / 44100);
    }

   #if ORK_VERB_WIDE_COMBS
    /** The combs' lines and states as the block loop moves them. */
    struct CombState
    {
        float* line;
        int32_t* position;
        const int32_t* start;
        const int32_t* end;
        float* store;
    };

    /** Rows become columns within each 128-bit half, as Lanes::transpose does in four lanes. */
    void transposeHalves (__m256& a, __m256& b, __m256& c, __m256& d) noexcept
    {
        const __m256 ab0 = _mm256_unpacklo_ps (a, b), ab1 = _mm256_unpackhi_ps (a, b);
        const __m256 cd0 = _mm256_unpacklo_ps (c, d), cd1 = _mm256_unpackhi_ps (c, d);
        a = _mm256_shuffle_ps (ab0, cd0, _MM_SHUFFLE (1, 0, 1, 0));
        b = _mm256_shuffle_ps (ab0, cd0, _MM_SHUFFLE (3, 2, 3, 2));
        c = _mm256_shuffle_ps (ab1, cd1, _MM_SHUFFLE (1, 0, 1, 0));
        d = _mm256_shuffle_ps (ab1, cd1, _MM_SHUFFLE (3, 2, 3, 2));
    }

    /** Combs group..group + 3 of the left channel in the low half and the same four of the
        right channel in the high half, over m samples of the mono input, each half adding its
        combs to its channel's sums in comb order. The first group starts the sums from 0
        rather than reading them, so they need no clearing beforehand. */
    template <bool firstGroup>
    void runCombPair (const CombState& combs, int group, int m, const float* in, float* sumLeft, float* sumRight,
                      float d1, float d2, float fb) noexcept
    {
        const int lanes[8] = { group, group + 1, group + 2, group + 3,
                               group + OrnVerb::numCombs, group + OrnVerb::numCombs + 1,
                               group + OrnVerb::numCombs + 2, group + OrnVerb::numCombs + 3 };
        const __m256 damping = _mm256_set1_ps (d1), undamped = _mm256_set1_ps (d2), feedbackLanes = _mm256_set1_ps (fb);
        __m256 store = _mm256_loadu2_m128 (combs.store + lanes[4], combs.store + lanes[0]);

        // Each comb's place in its line and the samples left before the line wraps, kept here
        // for the whole call rather than looked up through the lane table every run.
        float* p[8];
        int beforeWrap[8];
        for (int k = 0; k < 8; ++k)
        {
            p[k] = combs.line + combs.position[lanes[k]];
            beforeWrap[k] = combs.end[lanes[k]] - combs.position[lanes[k]];
        }

        for (int done = 0; done < m;)
        {
            int length = m - done;
            for (const int left : beforeWrap)
                length = std::min (length, left);

            const float* const x = in + done;
            float* const sl = sumLeft + done;
            float* const sr = sumRight + done;

            // Every line is longer than four samples, so four reads come before the writes of
            // the same places.
            int i = 0;
            for (; i + 4 <= length; i += 4)
            {
                __m256 y0 = _mm256_loadu2_m128 (p[4] + i, p[0] + i), y1 = _mm256_loadu2_m128 (p[5] + i, p[1] + i);
                __m256 y2 = _mm256_loadu2_m128 (p[6] + i, p[2] + i), y3 = _mm256_loadu2_m128 (p[7] + i, p[3] + i);
                const __m256 sums = firstGroup ? _mm256_setzero_ps() : _mm256_loadu2_m128 (sr + i, sl + i);
                _mm256_storeu2_m128 (sr + i, sl + i, _mm256_add_ps (_mm256_add_ps (_mm256_add_ps (_mm256_add_ps (sums, y0), y1), y2), y3));

                y0 = _mm256_mul_ps (y0, undamped);
                y1 = _mm256_mul_ps (y1, undamped);
                y2 = _mm256_mul_ps (y2, undamped);
                y3 = _mm256_mul_ps (y3, undamped);
                transposeHalves (y0, y1, y2, y3);
                y0 = store = _mm256_add_ps (y0, _mm256_mul_ps (store, damping));
                y1 = store = _mm256_add_ps (y1, _mm256_mul_ps (store, damping));
                y2 = store = _mm256_add_ps (y2, _mm256_mul_ps (store, damping));
                y3 = store = _mm256_add_ps (y3, _mm256_mul_ps (store, damping));
                transposeHalves (y0, y1, y2, y3);

                const __m256 input = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (x + i));
                _mm256_storeu2_m128 (p[4] + i, p[0] + i, _mm256_add_ps (input, _mm256_mul_ps (y0, feedbackLanes)));
                _mm256_storeu2_m128 (p[5] + i, p[1] + i, _mm256_add_ps (input, _mm256_mul_ps (y1, feedbackLanes)));
                _mm256_storeu2_m128 (p[6] + i, p[2] + i, _mm256_add_ps (input, _mm256_mul_ps (y2, feedbackLanes)));
                _mm256_storeu2_m128 (p[7] + i, p[3] + i, _mm256_add_ps (input, _mm256_mul_ps (y3, feedbackLanes)));
            }

            // The last few moments before a wrap still run the eight recursions as lanes, one
            // moment at a time.
            for (; i < length; ++i)
            {
                float y[8];
                for (int k = 0; k < 8; ++k)
                    y[k] = p[k][i];

                const __m256 read = _mm256_setr_ps (y[0], y[1], y[2], y[3], y[4], y[5], y[6], y[7]);
                store = _mm256_add_ps (_mm256_mul_ps (read, undamped), _mm256_mul_ps (store, damping));

                alignas (32) float written[8];
                _mm256_store_ps (written, _mm256_add_ps (_mm256_set1_ps (x[i]), _mm256_mul_ps (store, feedbackLanes)));
                for (int k = 0; k < 8; ++k)
                    p[k][i] = written[k];

                float a = firstGroup ? 0.0f : sl[i], b = firstGroup ? 0.0f : sr[i];
                for (int k = 0; k < 4; ++k)
                {
                    a += y[k];
                    b += y[k + 4];
                }
                sl[i] = a;
                sr[i] = b;
            }

            for (int k = 0; k < 8; ++k)
            {
                p[k] += length;
                beforeWrap[k] -= length;
                if (beforeWrap[k] == 0)
                {
                    p[k] = combs.line + combs.start[lanes[k]];
                    beforeWrap[k] = combs.end[lanes[k]] - combs.start[lanes[k]];
                }
            }

            done += length;
        }

        for (int k = 0; k < 8; ++k)
            combs.position[lanes[k]] = (int32_t) (p[k] - combs.line);
        _mm256_storeu2_m128 (combs.store + lanes[4], combs.store + lanes[0], store);
    }
   #endif
}

OrnVerb::OrnVerb() : OrnEffect (parameterInfo)
{
    resizeLines (sampleRate);
    updateGains();
}

void OrnVerb::prepare (double rate)
{
    OrnFX::prepare (rate);
    resizeLines (rate);

    std::fill (std::begin (combStore), std::end (combStore), 0.0f);
    std::fill (combPool.samples.begin(), combPool.samples.end(), 0.0f);
    std::fill (allPassPool.samples.begin(), allPassPool.samples.end(), 0.0f);
}

void OrnVerb::resizeLines (double rate)
{
    // A line whose length stays keeps its position; a line that changes length starts over
    // at its beginning, and the whole pool is laid out anew.
    auto layOut = [rate] (LinePool& pool, const int* lengthsAt44k, int perChannel,
                          int32_t* position, int32_t* start, int32_t* end)
    {
        const int lanes = 2 * perChannel;
        std::vector<int32_t> lengths ((size_t) lanes);

        for (int lane = 0; lane < lanes; ++lane)
        {
            const int spread = lane < perChannel ? 0 : rightSpread;
            lengths[(size_t) lane] = (int32_t) lengthAtRate (lengthsAt44k[lane % perChannel] + spread, rate);
        }

        if (lengths == pool.lengths)
            return;

        std::vector<float> samples;
        int32_t offset = 0;

        for (int lane = 0; lane < lanes; ++lane)
        {
            const bool kept = pool.lengths.size() == lengths.size() && pool.lengths[(size_t) lane] == lengths[(size_t) lane];
            const int32_t index = kept ? position[lane] - start[lane] : 0;
            start[lane] = offset;
            end[lane] = offset + lengths[(size_t) lane];
            position[lane] = offset + index;
            offset = end[lane];
        }

        samples.assign ((size_t) offset, 0.0f);
        pool.samples = std::move (samples);
        pool.lengths = std::move (lengths);
    };

    layOut (combPool, combLengths, numCombs, combPosition, combStart, combEnd);
    layOut (allPassPool, allPassLengths, numAllPasses, allPassPosition, allPassStart, allPassEnd);
}

void OrnVerb::updateGains()
{
    dryGain = dry * 2.0f;
    wet1 = (width + 1.0f) * wet * 1.5f;
    wet2 = (1.0f - width) * wet * 1.5f;
    damp1 = damp * 0.4f;
    feedback = room * 0.28f + 0.7f;
}

void OrnVerb::setParameter (int index, int value)
{
    // RV:TIME past 100 would push the comb feedback to 1 and beyond, and the tail would grow
    // without end: program bytes reach us unchecked from files and dumps, so clamp here.
    if (! takeValue (index, value))
        return;

    const float x = (float) value * 0.01f;
    switch (index)
    {
        case 0:  room = x; break;
        case 1:  damp = x; break;
        case 2:  width = x; break;
        default: wet = x; dry = 1.0f - x; break;
    }

    updateGains();
}

void OrnVerb::process (float* left, float* right)
{
    if (! gateOpen (*left, *right))
        return;

    const float inLeft = *left, inRight = *right;
    const float in = (inLeft + inRight) * inputGain;
    const float d1 = damp1, d2 = 1.0f - damp1, fb = feedback;
    float* const combLine = combPool.samples.data();
    float* const allPassLine = allPassPool.samples.data();

    // Reads and writes go to sixteen scattered places; the filters between them run as lanes.
    alignas (16) float y[numCombLanes], written[numCombLanes];

    for (int j = 0; j < numCombLanes; ++j)
        y[j] = combLine[combPosition[j]];

    for (int j = 0; j < numCombLanes; ++j)
    {
        const float store = y[j] * d2 + combStore[j] * d1;
        combStore[j] = store;
        written[j] = in + store * fb;
    }

    for (int j = 0; j < numCombLanes; ++j)
        combLine[combPosition[j]] = written[j];

    for (int j = 0; j < numCombLanes; ++j)
    {
        const int32_t next = combPosition[j] + 1, start = combStart[j];
        combPosition[j] = next < combEnd[j] ? next : start;
    }

    // Summed in comb order, as a plain running sum would.
    float sums[2] = { 0.0f, 0.0f };
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < numCombs; ++j)
            sums[ch] += y[ch * numCombs + j];

    for (int k = 0; k < numAllPasses; ++k)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const int lane = ch * numAllPasses + k;
            const int32_t i = allPassPosition[lane], start = allPassStart[lane];
            const float b = allPassLine[i];
            allPassLine[i] = sums[ch] + b * allPassFeedback;
            allPassPosition[lane] = i + 1 < allPassEnd[lane] ? i + 1 : start;
            sums[ch] = b - sums[ch];
        }
    }

    const float outLeft = wet1 * sums[0] + wet2 * sums[1] + dryGain * inLeft;
    const float outRight = wet1 * sums[1] + wet2 * sums[0] + dryGain * inRight;

    *left = inLeft * bypassAmount + outLeft * (1.0f - bypassAmount);
    *right = inRight * bypassAmount + outRight * (1.0f - bypassAmount);

    updateGate (std::max (std::abs (sums[0]), std::abs (sums[1])));
}

void OrnVerb::processBlock (float* left, float* right, int n)
{
    constexpr int chunk = 512;
    const float d1 = damp1, d2 = 1.0f - damp1, fb = feedback;
    float* const combLine = combPool.samples.data();
    float* const allPassLine = allPassPool.samples.data();

    for (int begin = 0; begin < n; begin += chunk)
    {
        const int m = std::min (chunk, n - begin);
        float* const l = left + begin;
        float* const r = right + begin;

        // Where the gate may close inside the chunk, each sample has to ask it.
        if (! gateStaysOpen (m))
        {
            for (int i = 0; i < m; ++i)
                OrnVerb::process (l + i, r + i);
            continue;
        }

        float in[chunk], sums[2][chunk];

        for (int i = 0; i < m; ++i)
            in[i] = (l[i] + r[i]) * inputGain;

       #if ORK_VERB_WIDE_COMBS
        const CombState combs { combLine, combPosition, combStart, combEnd, combStore };
        runCombPair<true> (combs, 0, m, in, sums[0], sums[1], d1, d2, fb);
        runCombPair<false> (combs, 4, m, in, sums[0], sums[1], d1, d2, fb);
       #else
        // Four combs side by side as the lanes of one vector, so that their recursions run in
        // the same instructions; the sums still add the combs in order, each channel's first
        // group starting them from 0.
        const Lanes damping = Lanes::all (d1), undamped = Lanes::all (d2), feedbackLanes = Lanes::all (fb);

        for (int group = 0; group < numCombLanes; group += 4)
        {
            float* const sum = sums[group / numCombs];
            const bool firstGroup = group % numCombs == 0;
            Lanes store = Lanes::load (combStore + group);

            for (int done = 0; done < m;)
            {
                int length = m - done;
                for (int c = group; c < group + 4; ++c)
                    length = std::min (length, combEnd[c] - combPosition[c]);

                float* const p0 = combLine + combPosition[group];
                float* const p1 = combLine + combPosition[group + 1];
                float* const p2 = combLine + combPosition[group + 2];
                float* const p3 = combLine + combPosition[group + 3];
                const float* const x = in + done;
                float* const s = sum + done;

                // Every line is longer than four samples, so four reads come before the writes
                // of the same places. Read per comb, the samples are turned into one vector per
                // moment for the recursion and back again for the feedback and the writes.
                int i = 0;
                for (; i + 4 <= length; i += 4)
                {
                    Lanes y0 = Lanes::load (p0 + i), y1 = Lanes::load (p1 + i), y2 = Lanes::load (p2 + i), y3 = Lanes::load (p3 + i);
                    ((firstGroup ? Lanes::all (0.0f) : Lanes::load (s + i)) + y0 + y1 + y2 + y3).store (s + i);

                    y0 = y0 * undamped;
                    y1 = y1 * undamped;
                    y2 = y2 * undamped;
                    y3 = y3 * undamped;
                    Lanes::transpose (y0, y1, y2, y3);
                    y0 = store = y0 + store * damping;
                    y1 = store = y1 + store * damping;
                    y2 = store = y2 + store * damping;
                    y3 = store = y3 + store * damping;
                    Lanes::transpose (y0, y1, y2, y3);

                    const Lanes input = Lanes::load (x + i);
                    (input + y0 * feedbackLanes).store (p0 + i);
                    (input + y1 * feedbackLanes).store (p1 + i);
                    (input + y2 * feedbackLanes).store (p2 + i);
                    (input + y3 * feedbackLanes).store (p3 + i);
                }

                if (i < length)
                {
                    alignas (16) float lanes[4];
                    store.store (lanes);

                    for (; i < length; ++i)
                    {
                        const float y[4] = { p0[i], p1[i], p2[i], p3[i] };
                        float* const p[4] = { p0, p1, p2, p3 };
                        float a = firstGroup ? 0.0f : s[i];
                        for (int c = 0; c < 4; ++c)
                        {
                            lanes[c] = y[c] * d2 + lanes[c] * d1;
                            p[c][i] = x[i] + lanes[c] * fb;
                            a += y[c];
                        }
                        s[i] = a;
                    }

                    store = Lanes::load (lanes);
                }

                for (int c = group; c < group + 4; ++c)
                {
                    combPosition[c] += length;
                    if (combPosition[c] == combEnd[c])
                        combPosition[c] = combStart[c];
                }

                done += length;
            }

            store.store (combStore + group);
        }
       #endif

        // Each all-pass stage runs over the chunk for both channels before the next stage.
        for (int k = 0; k < numAllPasses; ++k)
        {
            const int laneLeft = k, laneRight = numAllPasses + k;

            for (int done = 0; done < m;)
            {
                const int length = std::min ({ m - done,
                                               allPassEnd[laneLeft] - allPassPosition[laneLeft],
                                               allPassEnd[laneRight] - allPassPosition[laneRight] });
                float* const qLeft = allPassLine + allPassPosition[laneLeft];
                float* const qRight = allPassLine + allPassPosition[laneRight];
                float* const sumLeft = sums[0] + done;
                float* const sumRight = sums[1] + done;

                // Every line is longer than four samples, so four reads come before the writes
                // of the same places.
                const Lanes half = Lanes::all (allPassFeedback);
                int i = 0;
               #if ORK_VERB_WIDE_COMBS
                const __m256 wideHalf = _mm256_set1_ps (allPassFeedback);
                for (; i + 8 <= length; i += 8)
                {
                    const __m256 bLeft = _mm256_loadu_ps (qLeft + i), bRight = _mm256_loadu_ps (qRight + i);
                    const __m256 xLeft = _mm256_loadu_ps (sumLeft + i), xRight = _mm256_loadu_ps (sumRight + i);
                    _mm256_storeu_ps (qLeft + i, _mm256_add_ps (xLeft, _mm256_mul_ps (bLeft, wideHalf)));
                    _mm256_storeu_ps (qRight + i, _mm256_add_ps (xRight, _mm256_mul_ps (bRight, wideHalf)));
                    _mm256_storeu_ps (sumLeft + i, _mm256_sub_ps (bLeft, xLeft));
                    _mm256_storeu_ps (sumRight + i, _mm256_sub_ps (bRight, xRight));
                }
               #endif
                for (; i + 4 <= length; i += 4)
                {
                    const Lanes bLeft = Lanes::load (qLeft + i), bRight = Lanes::load (qRight + i);
                    const Lanes xLeft = Lanes::load (sumLeft + i), xRight = Lanes::load (sumRight + i);
                    (xLeft + bLeft * half).store (qLeft + i);
                    (xRight + bRight * half).store (qRight + i);
                    (bLeft - xLeft).store (sumLeft + i);
                    (bRight - xRight).store (sumRight + i);
                }

                for (; i < length; ++i)
                {
                    const float bLeft = qLeft[i], bRight = qRight[i];
                    const float xLeft = sumLeft[i], xRight = sumRight[i];
                    qLeft[i] = xLeft + bLeft * allPassFeedback;
                    qRight[i] = xRight + bRight * allPassFeedback;
                    sumLeft[i] = bLeft - xLeft;
                    sumRight[i] = bRight - xRight;
                }

                for (const int lane : { laneLeft, laneRight })
                {
                    allPassPosition[lane] += length;
                    if (allPassPosition[lane] == allPassEnd[lane])
                        allPassPosition[lane] = allPassStart[lane];
                }

                done += length;
            }
        }

        // The gate stays open through the chunk; its counter follows from the last sample that
        // reset it, read before the output overwrites the input.
        silenceCounter = counterAfterOpenRun (silenceCounter, silenceHold, m, lastAudibleInput (l, r, m),
                                              [&sums] (int i) { return isAudible (std::max (std::abs (sums[0][i]), std::abs (sums[1][i]))); });

        const float w1 = wet1, w2 = wet2, dryLevel = dryGain, bypass = bypassAmount, through = 1.0f - bypassAmount;

        for (int i = 0; i < m; ++i)
        {
            const float inLeft = l[i], inRight = r[i];
            const float outLeft = w1 * sums[0][i] + w2 * sums[1][i] + dryLevel * inLeft;
            const float outRight = w1 * sums[1][i] + w2 * sums[0][i] + dryLevel * inRight;
            l[i] = inLeft * bypass + outLeft * through;
            r[i] = inRight * bypass + outRight * through;
        }
    }
}
