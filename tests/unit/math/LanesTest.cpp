/*
 * Checks a four-lane float type by working out the wanted lanes in plain float arithmetic, or
 * giving them as constants, and comparing them with what the type stores. Results pass through
 * lanesOf into a plain array, and expectLanes compares bit patterns, so a zero of the wrong sign
 * fails. Lanes that should be NaN are read singly with isnan, which accepts any NaN pattern. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Lanes.h"

// The voice and the effects lean on the four-lane type for exact samples: every operation must
// give, lane by lane, the bits the single-float arithmetic gives, and the masks must pick whole
// lanes. The one-lane and the vector builds share these expectations.
namespace
{
    struct Four
    {
        float x[4];
    };

    Four lanesOf (Lanes v)
    {
        Four f {};
        v.store (f.x);
        return f;
    }

    // The bits tell apart what == does not: -0.0f is 0x80000000 and 0.0f is 0, yet the two compare
    // equal. memcpy reads them without breaking the aliasing rules.
    uint32_t bitsOf (float f)
    {
        uint32_t u;
        std::memcpy (&u, &f, sizeof (u));
        return u;
    }

    // The message prints values, so a failure on the sign alone reads like "lane 3: 0 instead of
    // -0". A wanted NaN would match only a NaN with the very same bits.
    void expectLanes (Lanes v, float a, float b, float c, float d)
    {
        const auto f = lanesOf (v);
        const float want[4] = { a, b, c, d };
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (bitsOf (f.x[k]), bitsOf (want[k])) << "lane " << k << ": " << f.x[k] << " instead of " << want[k];
    }
}

TEST (Lanes, MasksPickWholeLanes)
{
    const Lanes a = Lanes::of (1.0f, 2.0f, 3.0f, 4.0f), b = Lanes::of (4.0f, 3.0f, 2.0f, 1.0f);
    const Lanes low = Lanes::lt (a, b);   // lanes 0 and 1

    // choose takes its second argument where the mask is set and its third elsewhere: 1 and 2 come
    // from a, then 2 and 1 from b. where and unless leave positive zero in the lanes they drop.
    expectLanes (Lanes::choose (low, a, b), 1.0f, 2.0f, 2.0f, 1.0f);
    expectLanes (Lanes::where (low, a), 1.0f, 2.0f, 0.0f, 0.0f);
    expectLanes (Lanes::unless (low, a), 0.0f, 0.0f, 3.0f, 4.0f);
    // The limits equal a lane's value, which tells strict from non-strict comparisons: lane 1
    // holds 2 and passes ge 2, while on the next line lane 2 holds 3 and fails gt 3.
    expectLanes (Lanes::where (Lanes::both (low, Lanes::ge (a, Lanes::all (2.0f))), a), 0.0f, 2.0f, 0.0f, 0.0f);
    expectLanes (Lanes::where (Lanes::either (Lanes::le (a, Lanes::all (1.0f)), Lanes::gt (a, Lanes::all (3.0f))), a), 1.0f, 0.0f, 0.0f, 4.0f);
    expectLanes (Lanes::where (Lanes::eq (a, Lanes::of (1.0f, 0.0f, 3.0f, 0.0f)), a), 1.0f, 0.0f, 3.0f, 0.0f);

    // Plain integers serve as a mask too, all ones for set and zero for clear. Lanes 1 and 3 come
    // from a (2 and 4), lanes 0 and 2 from b (4 and 2).
    const uint32_t words[4] = { 0u, 0xffffffffu, 0u, 0xffffffffu };
    expectLanes (Lanes::choose (words, a, b), 4.0f, 2.0f, 2.0f, 4.0f);

    // The two sources live in lanes 0 and 1: what lanes 2 and 3 hold must not count there.
    const Lanes high = Lanes::gt (a, b);  // lanes 2 and 3
    EXPECT_FALSE (Lanes::anyOfFirstTwo (high));
    EXPECT_TRUE (Lanes::anyOfAll (high));
    // lanesSet returns a bit pattern, not a count: lane 0 gives 1 and lane 1 gives 2, so lane 1
    // alone is 2 and both are 3.
    EXPECT_EQ (Lanes::lanesSet (high), 0);
    EXPECT_TRUE (Lanes::anyOfFirstTwo (low));
    EXPECT_EQ (Lanes::lanesSet (Lanes::both (low, Lanes::ge (a, Lanes::all (2.0f)))), 2);
    EXPECT_EQ (Lanes::lanesSet (low), 3);
    EXPECT_FALSE (Lanes::anyOfAll (Lanes::gt (a, Lanes::all (9.0f))));
}

TEST (Lanes, ArithmeticMatchesSingleFloats)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][4] = {
        { -2.0f, -1.0f, -0.5f, -0.0f },
        { 0.0f, 1.0e-30f, 0.25f, 1.0f },
        { 3.0f, 0.999999f, -1.0e-7f, 7.5f },
    };

    for (const auto& c : cases)
    {
        // The -0.0f in the last lane meets the -0.0f of the first row: their sum is -0.0f, but
        // their difference and product are +0.0f, which only the comparison of bits can see.
        const Lanes e = Lanes::load (c), other = Lanes::of (0.5f, -3.0f, 1.5f, -0.0f);
        float other4[4];
        other.store (other4);
        float headroom[4], sign[4], sum[4], difference[4], product[4], magnitude[4], smaller[4];
        for (int k = 0; k < 4; ++k)
        {
            // Magnitudes of 1 and more leave exactly zero: -2 and 7.5 both give 0, while -0.5
            // gives 0.5.
            headroom[k] = 1.0f - std::min (std::abs (c[k]), 1.0f);
            // copysign copies the sign bit, so -0.0f gives -0.75f; a test for "less than zero"
            // would give +0.75f there.
            sign[k] = std::copysign (0.75f, c[k]);
            sum[k] = c[k] + other4[k];
            difference[k] = c[k] - other4[k];
            product[k] = c[k] * other4[k];
            magnitude[k] = std::abs (c[k]);
            smaller[k] = c[k] < other4[k] ? c[k] : other4[k];
        }
        expectLanes (Lanes::headroom (e), headroom[0], headroom[1], headroom[2], headroom[3]);
        expectLanes (Lanes::withSign (Lanes::all (0.75f), e), sign[0], sign[1], sign[2], sign[3]);
        expectLanes (e + other, sum[0], sum[1], sum[2], sum[3]);
        expectLanes (e - other, difference[0], difference[1], difference[2], difference[3]);
        expectLanes (e * other, product[0], product[1], product[2], product[3]);
        expectLanes (Lanes::abs (e), magnitude[0], magnitude[1], magnitude[2], magnitude[3]);
        expectLanes (Lanes::min (e, other), smaller[0], smaller[1], smaller[2], smaller[3]);
    }

    // A NaN passes the clamp, as the scalar clamp lets it; magnitudes below the threshold go.
    const auto clamped = lanesOf (Lanes::clamp (Lanes::of (nan, -2.0f, 0.5f, 2.0f), Lanes::all (0.0f), Lanes::all (1.0f)));
    EXPECT_TRUE (std::isnan (clamped.x[0]));
    EXPECT_EQ (clamped.x[1], 0.0f);
    EXPECT_EQ (clamped.x[2], 0.5f);
    EXPECT_EQ (clamped.x[3], 1.0f);
    const auto kept = lanesOf (Lanes::zeroBelow (Lanes::of (1.0e-31f, -1.0e-31f, nan, -0.5f), Lanes::all (1.0e-30f)));
    EXPECT_EQ (bitsOf (kept.x[0]), 0u);
    // The zero must be positive although the input was negative; a kept sign would give 0x80000000
    // here.
    EXPECT_EQ (bitsOf (kept.x[1]), 0u);
    EXPECT_TRUE (std::isnan (kept.x[2]));
    EXPECT_EQ (kept.x[3], -0.5f);

    // Lanes 2 and 3 of the selection keep y; a > b and c < d must both hold.
    expectLanes (Lanes::select (Lanes::of (2.0f, 2.0f, 0.0f, 2.0f), Lanes::all (1.0f), Lanes::of (0.0f, 5.0f, 0.0f, 0.0f), Lanes::all (1.0f),
                                Lanes::all (7.0f), Lanes::all (-7.0f)),
                 7.0f, -7.0f, -7.0f, 7.0f);
}

TEST (Lanes, TruncationTakesTheFirstTwoLanesTowardsZero)
{
    // The 99s make a result that was not written show up. There is room for two integers only, so
    // truncated must not write the other two lanes here.
    int whole[2] = { 99, 99 };
    // The negative input tells truncation from rounding down: -2.75 becomes -2, not -3. 127.99
    // becomes 127, where rounding to nearest would give 128. The returned lanes hold all four
    // results as floats.
    const Lanes back = Lanes::truncated (Lanes::of (2.75f, -2.75f, 127.99f, 0.5f), whole);
    EXPECT_EQ (whole[0], 2);
    EXPECT_EQ (whole[1], -2);
    expectLanes (back, 2.0f, -2.0f, 127.0f, 0.0f);
}

TEST (Lanes, ShufflesMoveLanesWhereTheySay)
{
    const Lanes a = Lanes::of (1.0f, 2.0f, 3.0f, 4.0f), b = Lanes::of (5.0f, 6.0f, 7.0f, 8.0f);
    // loadAligned reads q below, and a float array without alignas is sure only of the alignment
    // of one float.
    alignas (16) const float p[4] = { 9.0f, 10.0f, 11.0f, 12.0f };
    alignas (16) const float q[4] = { 13.0f, 14.0f, 15.0f, 16.0f };

    expectLanes (Lanes::pair (1.5f, 2.5f), 1.5f, 2.5f, 0.0f, 0.0f);
    expectLanes (Lanes::lowsOf (a, b), 1.0f, 2.0f, 5.0f, 6.0f);
    expectLanes (Lanes::highThenLow (a, b), 3.0f, 4.0f, 5.0f, 6.0f);
    expectLanes (Lanes::lowThenHigh (a, b), 1.0f, 2.0f, 7.0f, 8.0f);
    expectLanes (a.upper(), 3.0f, 4.0f, 0.0f, 0.0f);
    expectLanes (Lanes::zip (a, b), 1.0f, 5.0f, 2.0f, 6.0f);
    expectLanes (Lanes::zipHigh (a, b), 3.0f, 7.0f, 4.0f, 8.0f);
    expectLanes (Lanes::lowHalves (p, q), 9.0f, 10.0f, 13.0f, 14.0f);
    expectLanes (Lanes::loadAligned (q), 13.0f, 14.0f, 15.0f, 16.0f);
    EXPECT_EQ (a.first(), 1.0f);
    EXPECT_EQ (a.second(), 2.0f);
    EXPECT_EQ (a.get<2>(), 3.0f);
    EXPECT_EQ (a.get<3>(), 4.0f);

    Lanes r0 = a, r1 = b, r2 = Lanes::load (p), r3 = Lanes::load (q);
    // Works in place: the four arguments are rows going in and columns coming out, so r0 ends with
    // lane 0 of a, b, p and q.
    Lanes::transpose (r0, r1, r2, r3);
    expectLanes (r0, 1.0f, 5.0f, 9.0f, 13.0f);
    expectLanes (r3, 4.0f, 8.0f, 12.0f, 16.0f);

    const float left[4] = { 1.0f, 2.0f, 3.0f, 4.0f }, right[4] = { -1.0f, -2.0f, -3.0f, -4.0f };
    Lanes m0, m1, m2, m3;
    // Each output takes one index from both arrays, left in lane 0 and right in lane 1, so m2
    // starts with 3 and -3. storePairs undoes this, and the round trip must give back both arrays.
    Lanes::loadPairs (left, right, m0, m1, m2, m3);
    EXPECT_EQ (m2.first(), 3.0f);
    EXPECT_EQ (m2.second(), -3.0f);
    float outLeft[4] {}, outRight[4] {};
    Lanes::storePairs (m0, m1, m2, m3, outLeft, outRight);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (outLeft[k], left[k]);
        EXPECT_EQ (outRight[k], right[k]);
    }
}
