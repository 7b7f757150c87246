#pragma once

#include "LaneSelect.h"

#include <cstdint>

#if defined (ORK_LANES_SSE2)
 #include <emmintrin.h>
 #if defined (__SSE4_1__) || defined (__AVX__)
  #include <smmintrin.h>
 #endif
#elif defined (ORK_LANES_NEON)
 #include <arm_neon.h>
#else
 #include <cmath>
#endif

/** Four floats side by side for the effects' parallel filters and lines. Every arithmetic
    operation is a plain IEEE single-precision add, subtract or multiply per lane (never a fused
    multiply-add), so the SSE2, NEON and scalar builds give the very bits that the same
    arithmetic on single floats gives, as long as the compiler does not fuse the single-float
    code either. Loads and stores need no alignment. */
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
    static Lanes all (float a) noexcept { return { _mm_set1_ps (a) }; }
    /** a and b in lanes 0 and 1, the other two 0. */
    static Lanes pair (float a, float b) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)) }; }
    float first() const noexcept { return _mm_cvtss_f32 (v); }
    float second() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    /** Lanes 0 and 1 of a, then lanes 0 and 1 of b. */
    static Lanes lowsOf (Lanes a, Lanes b) noexcept { return { _mm_movelh_ps (a.v, b.v) }; }
    /** Lanes 2 and 3 of a, then lanes 0 and 1 of b. */
    static Lanes highThenLow (Lanes a, Lanes b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (1, 0, 3, 2)) }; }
    /** Lanes 0 and 1 of a, lanes 2 and 3 of b. */
    static Lanes lowThenHigh (Lanes a, Lanes b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 2, 1, 0)) }; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

    /** a in the lanes whose mask word is set (all bits), b in the others (mask word 0). */
    static Lanes choose (const uint32_t* mask, Lanes a, Lanes b) noexcept
    {
        const __m128 m = _mm_castsi128_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (mask)));
        return { blendLanes (m, a.v, b.v) };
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
    static Lanes all (float a) noexcept { return { vdupq_n_f32 (a) }; }
    static Lanes pair (float a, float b) noexcept { return { vsetq_lane_f32 (b, vsetq_lane_f32 (a, vdupq_n_f32 (0.0f), 0), 1) }; }
    float first() const noexcept { return vgetq_lane_f32 (v, 0); }
    float second() const noexcept { return vgetq_lane_f32 (v, 1); }

    static Lanes lowsOf (Lanes a, Lanes b) noexcept { return { vcombine_f32 (vget_low_f32 (a.v), vget_low_f32 (b.v)) }; }
    static Lanes highThenLow (Lanes a, Lanes b) noexcept { return { vcombine_f32 (vget_high_f32 (a.v), vget_low_f32 (b.v)) }; }
    static Lanes lowThenHigh (Lanes a, Lanes b) noexcept { return { vcombine_f32 (vget_low_f32 (a.v), vget_high_f32 (b.v)) }; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { vaddq_f32 (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { vsubq_f32 (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { vmulq_f32 (a.v, b.v) }; }

    static Lanes choose (const uint32_t* mask, Lanes a, Lanes b) noexcept { return { vbslq_f32 (vld1q_u32 (mask), a.v, b.v) }; }

    static Lanes clamp (Lanes x, Lanes lo, Lanes hi) noexcept { return { vminq_f32 (vmaxq_f32 (x.v, lo.v), hi.v) }; }

    static Lanes zeroBelow (Lanes x, Lanes threshold) noexcept
    {
        const uint32x4_t below = vcltq_f32 (vabsq_f32 (x.v), threshold.v);
        return { vreinterpretq_f32_u32 (vbicq_u32 (vreinterpretq_u32_f32 (x.v), below)) };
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
    static Lanes all (float a) noexcept { return { { a, a, a, a } }; }
    static Lanes pair (float a, float b) noexcept { return { { a, b, 0.0f, 0.0f } }; }
    float first() const noexcept { return x[0]; }
    float second() const noexcept { return x[1]; }

    static Lanes lowsOf (Lanes a, Lanes b) noexcept { return { { a.x[0], a.x[1], b.x[0], b.x[1] } }; }
    static Lanes highThenLow (Lanes a, Lanes b) noexcept { return { { a.x[2], a.x[3], b.x[0], b.x[1] } }; }
    static Lanes lowThenHigh (Lanes a, Lanes b) noexcept { return { { a.x[0], a.x[1], b.x[2], b.x[3] } }; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { { a.x[0] + b.x[0], a.x[1] + b.x[1], a.x[2] + b.x[2], a.x[3] + b.x[3] } }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { { a.x[0] - b.x[0], a.x[1] - b.x[1], a.x[2] - b.x[2], a.x[3] - b.x[3] } }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { { a.x[0] * b.x[0], a.x[1] * b.x[1], a.x[2] * b.x[2], a.x[3] * b.x[3] } }; }

    static Lanes choose (const uint32_t* mask, Lanes a, Lanes b) noexcept
    {
        Lanes out = b;
        for (int k = 0; k < 4; ++k)
            if (mask[k] != 0)
                out.x[k] = a.x[k];
        return out;
    }

    static Lanes clamp (Lanes a, Lanes lo, Lanes hi) noexcept
    {
        Lanes out = a;
        for (int k = 0; k < 4; ++k)
            out.x[k] = a.x[k] < lo.x[k] ? lo.x[k] : (hi.x[k] < a.x[k] ? hi.x[k] : a.x[k]);
        return out;
    }

    static Lanes zeroBelow (Lanes a, Lanes threshold) noexcept
    {
        Lanes out = a;
        for (int k = 0; k < 4; ++k)
            out.x[k] = std::abs (a.x[k]) < threshold.x[k] ? 0.0f : a.x[k];
        return out;
    }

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
};
#endif
