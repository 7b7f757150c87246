#pragma once

#include <cstdint>

/** Plain layout data shared by the screens that place controls and by the generator that
    paints the backgrounds under them. Nothing here depends on the GUI framework, so the art
    tool and the screens read the very same numbers. */
namespace ork::layout
{
/** A rectangle in a screen's design units. */
struct Bounds
{
    int x = 0, y = 0, w = 0, h = 0;

    constexpr int right() const noexcept { return x + w; }
    constexpr int bottom() const noexcept { return y + h; }
    constexpr float centreX() const noexcept { return (float) x + (float) w * 0.5f; }
    constexpr float centreY() const noexcept { return (float) y + (float) h * 0.5f; }
};

/** Colours as 0xAARRGGBB. */
using Argb = std::uint32_t;

/** How a knob's travel is printed around it. */
enum class KnobScale
{
    none,
    unipolar,   // ticks from the minimum to the maximum
    bipolar,    // ticks with a marked centre
    stepped     // one tick per position (small ranges)
};

/** Every knob strip turns its pointer over the same arc, measured clockwise from twelve
    o'clock in degrees; frame k of an n-frame strip points at k / (n - 1) of the arc. The
    printed scales use the same arc, so the pointer meets its ticks. */
constexpr float knobStartDegrees = -150.0f;
constexpr float knobEndDegrees = 150.0f;

constexpr float knobDegreesAt (float proportion) noexcept
{
    return knobStartDegrees + proportion * (knobEndDegrees - knobStartDegrees);
}
} // namespace ork::layout
