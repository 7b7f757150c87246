/*
 * Holds the parameter list of five effects as a table and checks the effects against it. Each row
 * carries a factory and the expected name, range and default of one parameter, and each test walks
 * the rows with a newly built effect. The tests cover the initial state, values beyond the range
 * and indices beyond the list.
 */
#include <gtest/gtest.h>

#include "OrnDelay.h"
#include "OrnDoubling.h"
#include "OrnExciter.h"
#include "OrnMasterEQ.h"
#include "OrnVerb.h"

#include <functional>
#include <memory>
#include <string>

namespace
{
    // One row of the table: how to build the effect, which parameter to look at and what it must
    // report.
    struct ParameterCase
    {
        std::function<std::unique_ptr<OrnFX>()> make;
        int index;
        const char* name;
        int minimum, maximum, defaultValue;
    };

    // The lambda's pointer to FX converts to a pointer to the OrnFX base, which lets one table
    // hold factories for different effects.
    template <typename FX>
    std::function<std::unique_ptr<OrnFX>()> maker()
    {
        return [] { return std::make_unique<FX>(); };
    }

    // The index is the number passed to setParameter, so reordering an effect's parameters breaks
    // its rows here.
    const ParameterCase parameterCases[] = {
        { maker<OrnExciter>(),  0, "EX:FREQ",     0,   100, 0 },
        { maker<OrnExciter>(),  1, "EX:MIX",      -100, 100, 0 },
        { maker<OrnDoubling>(), 0, "DB:TIME",     0,   100, 30 },
        { maker<OrnDoubling>(), 1, "DB:MIX",      0,   100, 0 },
        { maker<OrnDelay>(),    0, "DL:TIME",     0,   100, 50 },
        { maker<OrnDelay>(),    1, "DL:DAMP",     0,   100, 0 },
        { maker<OrnDelay>(),    2, "DL:FEEDBACK", 0,   100, 0 },
        { maker<OrnDelay>(),    3, "DL:MIX",      0,   100, 0 },
        { maker<OrnVerb>(),     0, "RV:TIME",     0,   100, 70 },
        { maker<OrnVerb>(),     1, "RV:DAMP",     0,   100, 50 },
        { maker<OrnVerb>(),     2, "RV:WIDTH",    0,   100, 100 },
        { maker<OrnVerb>(),     3, "RV:MIX",      0,   100, 20 },
        { maker<OrnMasterEQ>(), 0, "EQ:LOW",      -18, 18,  0 },
        { maker<OrnMasterEQ>(), 1, "EQ:HIGH",     -18, 18,  0 },
        { maker<OrnMasterEQ>(), 2, "EQ:GAIN",     -18, 18,  0 },
    };
}

TEST (EffectParameters, NamesRangesAndDefaults)
{
    for (const auto& c : parameterCases)
    {
        SCOPED_TRACE (c.name);
        auto fx = c.make();
        EXPECT_EQ (std::string (fx->getParameterName (c.index)), c.name);
        EXPECT_EQ (fx->getParameterMin (c.index), c.minimum);
        EXPECT_EQ (fx->getParameterMax (c.index), c.maximum);
        EXPECT_EQ (fx->getParameterDefault (c.index), c.defaultValue);
        // The effect has not been prepared or set, so the current value must already be the
        // default.
        EXPECT_EQ (fx->getParameter (c.index), c.defaultValue);
    }
}

TEST (EffectParameters, ValuesOutsideTheRangeAreClampedOnSet)
{
    // Damaged program bytes arrive as 0..127 (or anything from a chunk); what is stored and
    // used must stay inside each parameter's range.
    for (const auto& c : parameterCases)
    {
        SCOPED_TRACE (c.name);
        auto fx = c.make();
        fx->prepare (44100.0);

        // 127 lies above the largest maximum in the table, 100, and maximum + 1 tests the edge
        // itself, such as 19 for EQ:LOW.
        for (int wild : { 127, 1000, c.maximum + 1 })
        {
            fx->setParameter (c.index, wild);
            EXPECT_EQ (fx->getParameter (c.index), c.maximum) << wild;
        }

        for (int wild : { -127, -1000, c.minimum - 1 })
        {
            fx->setParameter (c.index, wild);
            EXPECT_EQ (fx->getParameter (c.index), c.minimum) << wild;
        }

        // A value inside the range must still be stored unchanged after the clamped ones.
        fx->setParameter (c.index, c.defaultValue);
        EXPECT_EQ (fx->getParameter (c.index), c.defaultValue);
    }
}

TEST (EffectParameters, IndicesOutsideTheListAreIgnored)
{
    for (const auto& c : parameterCases)
    {
        // Each effect has one row with index 0, so this runs the check once per effect.
        if (c.index != 0)
            continue;

        SCOPED_TRACE (c.name);
        auto fx = c.make();
        const int count = fx->getNumParameters();
        // The indices -1 and count are the nearest ones outside the list. The value 5 differs from
        // each default in the table, so a write that landed on a real parameter would show in the
        // loop below.
        fx->setParameter (-1, 5);
        fx->setParameter (count, 5);
        EXPECT_EQ (fx->getParameter (-1), 0);
        EXPECT_EQ (fx->getParameter (count), 0);
        EXPECT_STREQ (fx->getParameterName (count), "");

        for (int i = 0; i < count; ++i)
            EXPECT_EQ (fx->getParameter (i), fx->getParameterDefault (i));
    }
}
