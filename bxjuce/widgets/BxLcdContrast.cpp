#include "BxLcdContrast.h"

namespace bxjuce
{
namespace
{
// numerator / denominator to the nearest integer, halves to even, then into a byte.
juce::uint8 roundedByte (long long numerator, long long denominator)
{
    if (numerator <= 0)
        return 0;

    long long q = numerator / denominator;
    const long long twiceRest = 2 * (numerator % denominator);

    if (twiceRest > denominator || (twiceRest == denominator && (q & 1) != 0))
        ++q;

    return (juce::uint8) juce::jmin (255LL, q);
}
}

BxCharacterLcd::Style lcdStyleForContrast (int contrast, int pixelSnapping)
{
    // With b = contrast / 100 the lit alpha is 1.5 b up to the middle and 0.75 + 0.3 (b - 0.5)
    // above it, the unlit alpha 0.3 b and then 0.15 + 1.1 (b - 0.5). Worked in thousandths of
    // a byte value, so the halves the rule produces (229.5 and 178.5 at full contrast) round
    // the same on every machine instead of by the float error of the moment.
    const long long c = juce::jlimit (0, 100, contrast);
    const long long lit = c <= 50 ? 3825 * c : 153000 + 765 * c;
    const long long unlit = c <= 50 ? 765 * c : -102000 + 2805 * c;

    BxCharacterLcd::Style style;
    style.lit = juce::Colours::black.withAlpha (roundedByte (lit, 1000));
    style.unlit = juce::Colours::black.withAlpha (roundedByte (unlit, 1000));
    style.background = juce::Colour (0x00000000);
    style.pixelSnapping = pixelSnapping;
    return style;
}
}
