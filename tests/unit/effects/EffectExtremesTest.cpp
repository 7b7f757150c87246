/*
 * Drives five effects to the ends of their parameter ranges and checks that what they play stays
 * finite and within 1000 in magnitude. A helper walks through the combinations, and the test hands
 * it one factory per effect. Each combination plays through a newly built effect, so no state
 * carries over from the one before.
 */
#include <gtest/gtest.h>

#include "EffectTestTools.h"
#include "OrnDelay.h"
#include "OrnDoubling.h"
#include "OrnExciter.h"
#include "OrnMasterEQ.h"
#include "OrnVerb.h"

#include <functional>
#include <memory>

using namespace effecttest;

namespace
{
    /** Sets every parameter to its minimum or maximum as the bits of `corner` say, and plays
        full-scale noise followed by silence. */
    void expectFiniteAtEveryCorner (const std::function<std::unique_ptr<OrnFX>()>& make, const char* name)
    {
        auto input = noise (9600);
        input.resize (19200, 0.0f);

        for (double rate : allRates)
        {
            const int count = make()->getNumParameters();
            // Four parameters give 16 corners. Corner 5, binary 0101, puts parameters 0 and 2 at
            // their maximum and the other two at their minimum.
            for (int corner = 0; corner < (1 << count); ++corner)
            {
                auto fx = make();
                fx->prepare (rate);
                for (int i = 0; i < count; ++i)
                    fx->setParameter (i, (corner >> i) & 1 ? fx->getParameterMax (i) : fx->getParameterMin (i));

                // A failed ASSERT returns from this helper but not from the test, so the next
                // effect is still tried.
                ASSERT_TRUE (allFiniteAndBelow (run (*fx, input), 1000.0f)) << name << " at " << rate << " Hz, corner " << corner;
            }
        }
    }

    template <typename FX>
    std::function<std::unique_ptr<OrnFX>()> maker()
    {
        return [] { return std::make_unique<FX>(); };
    }
}

TEST (EffectExtremes, EveryEffectStaysFiniteWithEveryParameterAtItsEnds)
{
    expectFiniteAtEveryCorner (maker<OrnExciter>(), "exciter");
    expectFiniteAtEveryCorner (maker<OrnDoubling>(), "doubling");
    expectFiniteAtEveryCorner (maker<OrnDelay>(), "delay");
    expectFiniteAtEveryCorner (maker<OrnVerb>(), "reverb");
    expectFiniteAtEveryCorner (maker<OrnMasterEQ>(), "equaliser");
}
