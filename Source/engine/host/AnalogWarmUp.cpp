/*
 * Takes up raised requests, then passes each sample through the mute, the climb or the settled
 * state, in that order, so the climb's clock stands still until the mute has run out.
 */
#include "AnalogWarmUp.h"

#include <algorithm>

bool AnalogWarmUp::advance (double dt) noexcept
{
    // A plain load first: the exchange is a locked instruction, too dear to pay every sample.
    if (applyRequest.load (std::memory_order_relaxed) && applyRequest.exchange (false, std::memory_order_acq_rel))
    {
        current = setting;
        warming = false;
    }

    if (restartRequest.load (std::memory_order_relaxed) && restartRequest.exchange (false, std::memory_order_acq_rel))
    {
        elapsed = 0.0;
        warming = true;
        muteTime = muteSeconds;
    }

    if (muteTime > 1.0e-9)
    {
        muteTime = std::max (muteTime - dt, 0.0);

        if (muteTime <= 1.0e-9 && warming)
            current = std::min (setting, coldAmount);

        return true;
    }

    if (warming && setting > coldAmount)
    {
        // With a setting of 50, after 900 of the 1800 seconds: 10 + 0.5 * 40 = 30.
        current = coldAmount + (float) std::min (elapsed / riseSeconds, 1.0) * (setting - coldAmount);
        elapsed = std::min (elapsed + dt, riseSeconds);
        return false;
    }

    current = setting;
    return false;
}
