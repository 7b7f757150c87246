#pragma once

#include <atomic>

/** The slow rise of the analogue character after a power-on: the output is muted for a second,
    then the ANALOG amount starts at no more than 10 and climbs to its setting over 30 minutes,
    as the instrument's circuits would while they warm up.

    The two requests are raised from other threads; tick() runs on the audio thread. */
class AnalogWarmUp
{
public:
    static constexpr double muteSeconds = 1.0;
    static constexpr double riseSeconds = 1800.0;
    static constexpr float coldAmount = 10.0f;

    /** A new ANALOG value (0..100); takes effect at the next tick and ends a warm-up. */
    void setSetting (float value) noexcept
    {
        setting = value;
        applyRequest.store (true, std::memory_order_release);
    }

    /** Starts the mute and rise at the next tick. */
    void requestRestart() noexcept { restartRequest.store (true, std::memory_order_release); }

    /** Advances by dt seconds (one sample period); true while the output must be muted. */
    bool tick (double dt) noexcept
    {
        // Settled and nothing asked for: the common case, every sample, kept inline.
        if (isSettled())
        {
            current = setting;
            return false;
        }

        return advance (dt);
    }

    /** True when a tick would only make the amount its setting and leave the output on. */
    bool isSettled() const noexcept
    {
        return ! warming && muteTime <= 1.0e-9
            && ! applyRequest.load (std::memory_order_relaxed) && ! restartRequest.load (std::memory_order_relaxed);
    }

    float getSetting() const noexcept { return setting; }
    float getCurrent() const noexcept { return current; }
    bool isWarming() const noexcept { return warming; }

private:
    bool advance (double dt) noexcept;

    float setting = 10.0f;
    std::atomic<bool> restartRequest { false };
    std::atomic<bool> applyRequest { true };
    float current = 10.0f;
    double muteTime = 0.0;
    double elapsed = 0.0;
    bool warming = false;
};
