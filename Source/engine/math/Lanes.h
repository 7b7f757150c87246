#pragma once

#include "LaneSelect.h"

#include <climits>
#include <cstdint>

#if defined (ORK_LANES_SSE2)
 #include <emmintrin.h>
 #if defined (__SSE4_1__) || defined (__AVX__)
  #include <smmintrin.h>
 #endif
#elif defined (ORK_LANES_NEON)
 #include <arm_neon.h>
#else
 #include <algorithm>
 #include <cmath>
 #include <cstring>
#endif

/** Four floats side by side: the effects' parallel filters and lines, and the voice's two
    sources (lanes 0 and 1, with lanes 2 and 3 for a second stage or left over). Every arithmetic
    operation is a plain IEEE single-precision add, subtract or multiply per lane (never a fused
    multiply-add), so the SSE2, NEON and one-lane builds give the very bits that the same
    arithmetic on single floats gives, as long as the compiler does not fuse the single-float
    code either.

    load and store need no alignment; loadAligned and storeAligned want 16-byte aligned rows,
    which spares the SSE2 build a separate load before arithmetic on memory.

    A mask has all bits set in its true lanes and none in the others; it is meant for the mask
    operations only (choose, where, unless, both, either and the tests), never for arithmetic. */
#if defined (ORK_LANES_SSE2)
/** x in the lanes whose mask is set (all bits), y in the others (mask 0): one instruction
    where the build may use SSE4.1. */
inline __m128 blendLanes (__m128 mask, __m128 x, __m128 y) noexcept
{
   #if defined (__SSE4_1__) || defined (__AVX__)
    return _mm_blendv_ps (y, x, mask);
   #else
    return _mm_or_ps (_mm_and_ps (mask, x), _mm_andnot_ps (mask, y));
   #endif
}

struct Lanes
{
    __m128 v;

    static Lanes load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    static Lanes loadAligned (const float* p) noexcept { return { _mm_load_ps (p) }; }
    void storeAligned (float* p) const noexcept { _mm_store_ps (p, v); }
    static Lanes all (float a) noexcept { return { _mm_set1_ps (a) }; }
    /** a and b in lanes 0 and 1, the other two 0. */
    static Lanes pair (float a, float b) noexcept { return { _mm_setr_ps (a, b, 0.0f, 0.0f) }; }
    static Lanes of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    float first() const noexcept { return _mm_cvtss_f32 (v); }
    float second() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1)); }
    template <int lane> float get() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, lane)); }

    /** Lanes 0 and 1 of a, then lanes 0 and 1 of b. */
    static Lanes lowsOf (Lanes a, Lanes b) noexcept { return { _mm_movelh_ps (a.v, b.v) }; }
    /** Lanes 2 and 3 of a, then lanes 0 and 1 of b. */
    static Lanes highThenLow (Lanes a, Lanes b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (1, 0, 3, 2)) }; }
    /** Lanes 0 and 1 of a, lanes 2 and 3 of b. */
    static Lanes lowThenHigh (Lanes a, Lanes b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 2, 1, 0)) }; }
    /** Lanes 2 and 3 brought down to 0 and 1, zeros above. */
    Lanes upper() const noexcept { return { _mm_movehl_ps (_mm_setzero_ps(), v) }; }
    /** Lanes 0 of a and b, then lanes 1 of a and b. */
    static Lanes zip (Lanes a, Lanes b) noexcept { return { _mm_unpacklo_ps (a.v, b.v) }; }
    /** Lanes 2 of a and b, then lanes 3 of a and b. */
    static Lanes zipHigh (Lanes a, Lanes b) noexcept { return { _mm_unpackhi_ps (a.v, b.v) }; }
    /** Lanes 0 and 1 of the aligned row at p, then lanes 0 and 1 of the one at q. */
    static Lanes lowHalves (const float* p, const float* q) noexcept { return { _mm_movelh_ps (_mm_load_ps (p), _mm_load_ps (q)) }; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

    static Lanes abs (Lanes a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
    static Lanes min (Lanes a, Lanes b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
    /** 1 - min(|e|, 1), bit for bit, as 1 + max(-|e|, -1): setting the sign bit takes no copy
        of the mask and both constants can stay in memory, where 1 - x needs the 1 in a register
        of its own. */
    static Lanes headroom (Lanes e) noexcept
    {
        const __m128 negative = _mm_or_ps (e.v, _mm_set1_ps (-0.0f));
        return { _mm_add_ps (_mm_max_ps (negative, _mm_set1_ps (-1.0f)), _mm_set1_ps (1.0f)) };
    }
    /** A magnitude (its sign bit clear) with the sign of s. */
    static Lanes withSign (Lanes magnitude, Lanes s) noexcept
    {
        return { _mm_or_ps (magnitude.v, _mm_and_ps (_mm_set1_ps (-0.0f), s.v)) };
    }
    /** Lanes where a > b and c < d take x, the others keep y. */
    static Lanes select (Lanes a, Lanes b, Lanes c, Lanes d, Lanes x, Lanes y) noexcept
    {
        const __m128 m = _mm_and_ps (_mm_cmpgt_ps (a.v, b.v), _mm_cmplt_ps (c.v, d.v));
        return { blendLanes (m, x.v, y.v) };
    }
    /** x limited to lo..hi as std::clamp does it, a NaN passing through (the operand order of
        maxps/minps decides that). */
    static Lanes clamp (Lanes x, Lanes lo, Lanes hi) noexcept { return { _mm_min_ps (hi.v, _mm_max_ps (lo.v, x.v)) }; }
    /** 0 in the lanes whose magnitude is below the threshold; the others (NaN too) kept. */
    static Lanes zeroBelow (Lanes x, Lanes threshold) noexcept
    {
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v);
        return { _mm_andnot_ps (_mm_cmplt_ps (magnitude, threshold.v), x.v) };
    }
    /** Lanes 0 and 1 truncated to integers, into whole[0] and whole[1]; every lane back as a
        float. */
    static Lanes truncated (Lanes x, int* whole) noexcept
    {
        const __m128i i = _mm_cvttps_epi32 (x.v);
        whole[0] = _mm_cvtsi128_si32 (i);
        whole[1] = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i, 1));
        return { _mm_cvtepi32_ps (i) };
    }

    // Masks.
    static Lanes ge (Lanes a, Lanes b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }
    static Lanes gt (Lanes a, Lanes b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
    static Lanes le (Lanes a, Lanes b) noexcept { return { _mm_cmple_ps (a.v, b.v) }; }
    static Lanes lt (Lanes a, Lanes b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    static Lanes eq (Lanes a, Lanes b) noexcept { return { _mm_cmpeq_ps (a.v, b.v) }; }
    /** x where the mask is set, else y. */
    static Lanes choose (Lanes mask, Lanes x, Lanes y) noexcept { return { blendLanes (mask.v, x.v, y.v) }; }
    /** The same with the mask words read from memory. */
    static Lanes choose (const uint32_t* mask, Lanes x, Lanes y) noexcept
    {
        const __m128 m = _mm_castsi128_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (mask)));
        return { blendLanes (m, x.v, y.v) };
    }
    static Lanes both (Lanes a, Lanes b) noexcept { return { _mm_and_ps (a.v, b.v) }; }
    static Lanes either (Lanes a, Lanes b) noexcept { return { _mm_or_ps (a.v, b.v) }; }
    /** x where the mask is set, else 0. */
    static Lanes where (Lanes mask, Lanes x) noexcept { return { _mm_and_ps (mask.v, x.v) }; }
    /** 0 where the mask is set, else x. */
    static Lanes unless (Lanes mask, Lanes x) noexcept { return { _mm_andnot_ps (mask.v, x.v) }; }
    /** Whether the mask is set in lane 0 or lane 1. */
    static bool anyOfFirstTwo (Lanes mask) noexcept { return (_mm_movemask_ps (mask.v) & 3) != 0; }
    /** Whether the mask is set in any lane. */
    static bool anyOfAll (Lanes mask) noexcept { return _mm_movemask_ps (mask.v) != 0; }
    /** Bit 0 set where lane 0 of the mask is, bit 1 where lane 1 is. */
    static int lanesSet (Lanes mask) noexcept { return _mm_movemask_ps (mask.v) & 3; }

    /** Four moments of two channels as four pairs: lanes 0 and 1 of p0 hold l[0] and r[0], and
        so on (lanes 2 and 3 hold whatever is handy). */
    static void loadPairs (const float* l, const float* r, Lanes& p0, Lanes& p1, Lanes& p2, Lanes& p3) noexcept
    {
        const __m128 a = _mm_loadu_ps (l), b = _mm_loadu_ps (r);
        const __m128 low = _mm_unpacklo_ps (a, b), high = _mm_unpackhi_ps (a, b);
        p0.v = low;
        p1.v = _mm_movehl_ps (low, low);
        p2.v = high;
        p3.v = _mm_movehl_ps (high, high);
    }

    /** The inverse of loadPairs: lanes 0 and 1 of the pairs go to l[0..3] and r[0..3]. */
    static void storePairs (Lanes p0, Lanes p1, Lanes p2, Lanes p3, float* l, float* r) noexcept
    {
        const __m128 low = _mm_movelh_ps (p0.v, p1.v), high = _mm_movelh_ps (p2.v, p3.v);
        _mm_storeu_ps (l, _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (r, _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
    }

    /** Rows become columns: afterwards a holds the first lane of each input, and so on. */
    static void transpose (Lanes& a, Lanes& b, Lanes& c, Lanes& d) noexcept
    {
        const __m128 ab0 = _mm_unpacklo_ps (a.v, b.v), ab1 = _mm_unpackhi_ps (a.v, b.v);
        const __m128 cd0 = _mm_unpacklo_ps (c.v, d.v), cd1 = _mm_unpackhi_ps (c.v, d.v);
        a.v = _mm_movelh_ps (ab0, cd0);
        b.v = _mm_movehl_ps (cd0, ab0);
        c.v = _mm_movelh_ps (ab1, cd1);
        d.v = _mm_movehl_ps (cd1, ab1);
    }
};
#elif defined (ORK_LANES_NEON)
struct Lanes
{
    float32x4_t v;

    static Lanes load (const float* p) noexcept { return { vld1q_f32 (p) }; }
    void store (float* p) const noexcept { vst1q_f32 (p, v); }
    static Lanes loadAligned (const float* p) noexcept { return { vld1q_f32 (p) }; }
    void storeAligned (float* p) const noexcept { vst1q_f32 (p, v); }
    static Lanes all (float a) noexcept { return { vdupq_n_f32 (a) }; }
    static Lanes pair (float a, float b) noexcept { const float t[4] = { a, b, 0.0f, 0.0f }; return { vld1q_f32 (t) }; }
    static Lanes of (float a, float b, float c, float d) noexcept { const float t[4] = { a, b, c, d }; return { vld1q_f32 (t) }; }
    float first() const noexcept { return vgetq_lane_f32 (v, 0); }
    float second() const noexcept { return vgetq_lane_f32 (v, 1); }
    template <int lane> float get() const noexcept { return vgetq_lane_f32 (v, lane); }

    static Lanes lowsOf (Lanes a, Lanes b) noexcept { return { vcombine_f32 (vget_low_f32 (a.v), vget_low_f32 (b.v)) }; }
    static Lanes highThenLow (Lanes a, Lanes b) noexcept { return { vcombine_f32 (vget_high_f32 (a.v), vget_low_f32 (b.v)) }; }
    static Lanes lowThenHigh (Lanes a, Lanes b) noexcept { return { vcombine_f32 (vget_low_f32 (a.v), vget_high_f32 (b.v)) }; }
    Lanes upper() const noexcept { return { vcombine_f32 (vget_high_f32 (v), vdup_n_f32 (0.0f)) }; }
    static Lanes zip (Lanes a, Lanes b) noexcept { return { vzipq_f32 (a.v, b.v).val[0] }; }
    static Lanes zipHigh (Lanes a, Lanes b) noexcept { return { vzipq_f32 (a.v, b.v).val[1] }; }
    static Lanes lowHalves (const float* p, const float* q) noexcept { return { vcombine_f32 (vld1_f32 (p), vld1_f32 (q)) }; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { vaddq_f32 (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { vsubq_f32 (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { vmulq_f32 (a.v, b.v) }; }

    static Lanes abs (Lanes a) noexcept { return { vabsq_f32 (a.v) }; }
    static Lanes min (Lanes a, Lanes b) noexcept { return { vminq_f32 (a.v, b.v) }; }
    static Lanes headroom (Lanes e) noexcept
    {
        const float32x4_t one = vdupq_n_f32 (1.0f);
        return { vsubq_f32 (one, vminq_f32 (vabsq_f32 (e.v), one)) };
    }
    static Lanes withSign (Lanes m, Lanes s) noexcept
    {
        const uint32x4_t sign = vdupq_n_u32 (0x80000000u);
        return { vbslq_f32 (sign, s.v, m.v) };
    }
    static Lanes select (Lanes a, Lanes b, Lanes c, Lanes d, Lanes x, Lanes y) noexcept
    {
        return { vbslq_f32 (vandq_u32 (vcgtq_f32 (a.v, b.v), vcltq_f32 (c.v, d.v)), x.v, y.v) };
    }
    static Lanes clamp (Lanes x, Lanes lo, Lanes hi) noexcept { return { vminq_f32 (vmaxq_f32 (x.v, lo.v), hi.v) }; }
    static Lanes zeroBelow (Lanes x, Lanes threshold) noexcept
    {
        const uint32x4_t below = vcltq_f32 (vabsq_f32 (x.v), threshold.v);
        return { vreinterpretq_f32_u32 (vbicq_u32 (vreinterpretq_u32_f32 (x.v), below)) };
    }
    static Lanes truncated (Lanes x, int* whole) noexcept
    {
        const int32x4_t i = vcvtq_s32_f32 (x.v);
        whole[0] = vgetq_lane_s32 (i, 0);
        whole[1] = vgetq_lane_s32 (i, 1);
        return { vcvtq_f32_s32 (i) };
    }

    static Lanes ge (Lanes a, Lanes b) noexcept { return { vreinterpretq_f32_u32 (vcgeq_f32 (a.v, b.v)) }; }
    static Lanes gt (Lanes a, Lanes b) noexcept { return { vreinterpretq_f32_u32 (vcgtq_f32 (a.v, b.v)) }; }
    static Lanes le (Lanes a, Lanes b) noexcept { return { vreinterpretq_f32_u32 (vcleq_f32 (a.v, b.v)) }; }
    static Lanes lt (Lanes a, Lanes b) noexcept { return { vreinterpretq_f32_u32 (vcltq_f32 (a.v, b.v)) }; }
    static Lanes eq (Lanes a, Lanes b) noexcept { return { vreinterpretq_f32_u32 (vceqq_f32 (a.v, b.v)) }; }
    static Lanes choose (Lanes mask, Lanes x, Lanes y) noexcept { return { vbslq_f32 (vreinterpretq_u32_f32 (mask.v), x.v, y.v) }; }
    static Lanes choose (const uint32_t* mask, Lanes x, Lanes y) noexcept { return { vbslq_f32 (vld1q_u32 (mask), x.v, y.v) }; }
    static Lanes both (Lanes a, Lanes b) noexcept { return { vreinterpretq_f32_u32 (vandq_u32 (vreinterpretq_u32_f32 (a.v), vreinterpretq_u32_f32 (b.v))) }; }
    static Lanes either (Lanes a, Lanes b) noexcept { return { vreinterpretq_f32_u32 (vorrq_u32 (vreinterpretq_u32_f32 (a.v), vreinterpretq_u32_f32 (b.v))) }; }
    static Lanes where (Lanes mask, Lanes x) noexcept { return { vreinterpretq_f32_u32 (vandq_u32 (vreinterpretq_u32_f32 (mask.v), vreinterpretq_u32_f32 (x.v))) }; }
    static Lanes unless (Lanes mask, Lanes x) noexcept { return { vreinterpretq_f32_u32 (vbicq_u32 (vreinterpretq_u32_f32 (x.v), vreinterpretq_u32_f32 (mask.v))) }; }
    static bool anyOfFirstTwo (Lanes mask) noexcept
    {
        const uint32x4_t m = vreinterpretq_u32_f32 (mask.v);
        return (vgetq_lane_u32 (m, 0) | vgetq_lane_u32 (m, 1)) != 0;
    }
    static bool anyOfAll (Lanes mask) noexcept
    {
        const uint32x4_t m = vreinterpretq_u32_f32 (mask.v);
        const uint32x2_t halves = vorr_u32 (vget_low_u32 (m), vget_high_u32 (m));
        return (vget_lane_u32 (halves, 0) | vget_lane_u32 (halves, 1)) != 0;
    }
    static int lanesSet (Lanes mask) noexcept
    {
        const uint32x4_t m = vreinterpretq_u32_f32 (mask.v);
        return (vgetq_lane_u32 (m, 0) != 0 ? 1 : 0) | (vgetq_lane_u32 (m, 1) != 0 ? 2 : 0);
    }

    static void loadPairs (const float* l, const float* r, Lanes& p0, Lanes& p1, Lanes& p2, Lanes& p3) noexcept
    {
        const float32x4x2_t z = vzipq_f32 (vld1q_f32 (l), vld1q_f32 (r));
        p0.v = z.val[0];
        p1.v = vcombine_f32 (vget_high_f32 (z.val[0]), vget_high_f32 (z.val[0]));
        p2.v = z.val[1];
        p3.v = vcombine_f32 (vget_high_f32 (z.val[1]), vget_high_f32 (z.val[1]));
    }

    static void storePairs (Lanes p0, Lanes p1, Lanes p2, Lanes p3, float* l, float* r) noexcept
    {
        const float32x4x2_t u = vuzpq_f32 (vcombine_f32 (vget_low_f32 (p0.v), vget_low_f32 (p1.v)),
                                           vcombine_f32 (vget_low_f32 (p2.v), vget_low_f32 (p3.v)));
        vst1q_f32 (l, u.val[0]);
        vst1q_f32 (r, u.val[1]);
    }

    static void transpose (Lanes& a, Lanes& b, Lanes& c, Lanes& d) noexcept
    {
        const float32x4x2_t ab = vtrnq_f32 (a.v, b.v), cd = vtrnq_f32 (c.v, d.v);
        a.v = vcombine_f32 (vget_low_f32 (ab.val[0]), vget_low_f32 (cd.val[0]));
        b.v = vcombine_f32 (vget_low_f32 (ab.val[1]), vget_low_f32 (cd.val[1]));
        c.v = vcombine_f32 (vget_high_f32 (ab.val[0]), vget_high_f32 (cd.val[0]));
        d.v = vcombine_f32 (vget_high_f32 (ab.val[1]), vget_high_f32 (cd.val[1]));
    }
};
#else
struct Lanes
{
    float x[4];

    static Lanes load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept { for (int k = 0; k < 4; ++k) p[k] = x[k]; }
    static Lanes loadAligned (const float* p) noexcept { return load (p); }
    void storeAligned (float* p) const noexcept { store (p); }
    static Lanes all (float a) noexcept { return { { a, a, a, a } }; }
    static Lanes pair (float a, float b) noexcept { return { { a, b, 0.0f, 0.0f } }; }
    static Lanes of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    float first() const noexcept { return x[0]; }
    float second() const noexcept { return x[1]; }
    template <int lane> float get() const noexcept { return x[lane]; }

    static Lanes lowsOf (Lanes a, Lanes b) noexcept { return { { a.x[0], a.x[1], b.x[0], b.x[1] } }; }
    static Lanes highThenLow (Lanes a, Lanes b) noexcept { return { { a.x[2], a.x[3], b.x[0], b.x[1] } }; }
    static Lanes lowThenHigh (Lanes a, Lanes b) noexcept { return { { a.x[0], a.x[1], b.x[2], b.x[3] } }; }
    Lanes upper() const noexcept { return { { x[2], x[3], 0.0f, 0.0f } }; }
    static Lanes zip (Lanes a, Lanes b) noexcept { return { { a.x[0], b.x[0], a.x[1], b.x[1] } }; }
    static Lanes zipHigh (Lanes a, Lanes b) noexcept { return { { a.x[2], b.x[2], a.x[3], b.x[3] } }; }
    static Lanes lowHalves (const float* p, const float* q) noexcept { return { { p[0], p[1], q[0], q[1] } }; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return map (a, b, [] (float p, float q) { return p + q; }); }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return map (a, b, [] (float p, float q) { return p - q; }); }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return map (a, b, [] (float p, float q) { return p * q; }); }

    static Lanes abs (Lanes a) noexcept { return map (a, a, [] (float p, float) { return std::abs (p); }); }
    static Lanes min (Lanes a, Lanes b) noexcept { return map (a, b, [] (float p, float q) { return std::min (p, q); }); }
    static Lanes headroom (Lanes e) noexcept { return map (e, e, [] (float p, float) { return 1.0f - std::min (std::abs (p), 1.0f); }); }
    static Lanes withSign (Lanes m, Lanes s) noexcept { return map (m, s, [] (float p, float q) { return std::copysign (p, q); }); }
    static Lanes select (Lanes a, Lanes b, Lanes c, Lanes d, Lanes x, Lanes y) noexcept
    {
        Lanes out = y;
        for (int k = 0; k < 4; ++k)
            if (a.x[k] > b.x[k] && c.x[k] < d.x[k])
                out.x[k] = x.x[k];
        return out;
    }
    static Lanes clamp (Lanes a, Lanes lo, Lanes hi) noexcept
    {
        Lanes out = a;
        for (int k = 0; k < 4; ++k)
            out.x[k] = a.x[k] < lo.x[k] ? lo.x[k] : (hi.x[k] < a.x[k] ? hi.x[k] : a.x[k]);
        return out;
    }
    static Lanes zeroBelow (Lanes a, Lanes threshold) noexcept { return map (a, threshold, [] (float p, float t) { return std::abs (p) < t ? 0.0f : p; }); }
    static Lanes truncated (Lanes a, int* whole) noexcept
    {
        // As the vector conversion does: out of range (and NaN) gives the lowest integer.
        Lanes out = a;
        for (int k = 0; k < 4; ++k)
        {
            const int i = a.x[k] > -2147483648.0f && a.x[k] < 2147483648.0f ? (int) a.x[k] : INT_MIN;
            if (k < 2)
                whole[k] = i;
            out.x[k] = (float) i;
        }
        return out;
    }

    static Lanes ge (Lanes a, Lanes b) noexcept { return test (a, b, [] (float p, float q) { return p >= q; }); }
    static Lanes gt (Lanes a, Lanes b) noexcept { return test (a, b, [] (float p, float q) { return p > q; }); }
    static Lanes le (Lanes a, Lanes b) noexcept { return test (a, b, [] (float p, float q) { return p <= q; }); }
    static Lanes lt (Lanes a, Lanes b) noexcept { return test (a, b, [] (float p, float q) { return p < q; }); }
    static Lanes eq (Lanes a, Lanes b) noexcept { return test (a, b, [] (float p, float q) { return p <= q && p >= q; }); }
    static Lanes choose (Lanes mask, Lanes x, Lanes y) noexcept
    {
        Lanes out = y;
        for (int k = 0; k < 4; ++k)
            if (bits (mask.x[k]) != 0)
                out.x[k] = x.x[k];
        return out;
    }
    static Lanes choose (const uint32_t* mask, Lanes x, Lanes y) noexcept
    {
        Lanes out = y;
        for (int k = 0; k < 4; ++k)
            if (mask[k] != 0)
                out.x[k] = x.x[k];
        return out;
    }
    static Lanes both (Lanes a, Lanes b) noexcept { return bitwise (a, b, [] (uint32_t p, uint32_t q) { return p & q; }); }
    static Lanes either (Lanes a, Lanes b) noexcept { return bitwise (a, b, [] (uint32_t p, uint32_t q) { return p | q; }); }
    static Lanes where (Lanes mask, Lanes x) noexcept { return bitwise (mask, x, [] (uint32_t m, uint32_t q) { return m & q; }); }
    static Lanes unless (Lanes mask, Lanes x) noexcept { return bitwise (mask, x, [] (uint32_t m, uint32_t q) { return ~m & q; }); }
    static bool anyOfFirstTwo (Lanes mask) noexcept { return lanesSet (mask) != 0; }
    static bool anyOfAll (Lanes mask) noexcept { return (bits (mask.x[0]) | bits (mask.x[1]) | bits (mask.x[2]) | bits (mask.x[3])) != 0; }
    static int lanesSet (Lanes mask) noexcept { return (bits (mask.x[0]) != 0 ? 1 : 0) | (bits (mask.x[1]) != 0 ? 2 : 0); }

    static void loadPairs (const float* l, const float* r, Lanes& p0, Lanes& p1, Lanes& p2, Lanes& p3) noexcept
    {
        p0 = pair (l[0], r[0]);
        p1 = pair (l[1], r[1]);
        p2 = pair (l[2], r[2]);
        p3 = pair (l[3], r[3]);
    }

    static void storePairs (Lanes p0, Lanes p1, Lanes p2, Lanes p3, float* l, float* r) noexcept
    {
        const Lanes p[4] = { p0, p1, p2, p3 };
        for (int k = 0; k < 4; ++k)
        {
            l[k] = p[k].x[0];
            r[k] = p[k].x[1];
        }
    }

    static void transpose (Lanes& a, Lanes& b, Lanes& c, Lanes& d) noexcept
    {
        const Lanes r[4] = { a, b, c, d };
        Lanes* const out[4] = { &a, &b, &c, &d };
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                out[i]->x[j] = r[j].x[i];
    }

private:
    static uint32_t bits (float f) noexcept { uint32_t u; std::memcpy (&u, &f, sizeof (u)); return u; }
    static float fromBits (uint32_t u) noexcept { float f; std::memcpy (&f, &u, sizeof (f)); return f; }

    template <typename Op>
    static Lanes map (Lanes a, Lanes b, Op op) noexcept
    {
        return { { op (a.x[0], b.x[0]), op (a.x[1], b.x[1]), op (a.x[2], b.x[2]), op (a.x[3], b.x[3]) } };
    }

    template <typename Test>
    static Lanes test (Lanes a, Lanes b, Test t) noexcept
    {
        Lanes out {};
        for (int k = 0; k < 4; ++k)
            out.x[k] = fromBits (t (a.x[k], b.x[k]) ? 0xffffffffu : 0u);
        return out;
    }

    template <typename Op>
    static Lanes bitwise (Lanes a, Lanes b, Op op) noexcept
    {
        Lanes out {};
        for (int k = 0; k < 4; ++k)
            out.x[k] = fromBits (op (bits (a.x[k]), bits (b.x[k])));
        return out;
    }
};
#endif
