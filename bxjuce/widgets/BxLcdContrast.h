#pragma once

#include "BxCharacterLcd.h"

namespace bxjuce
{
/** The display colours for a contrast setting from 0 (blank) to 100, as a contrast knob over a
    picture of the display window sets them: black dots, lit and unlit, whose alphas rise with
    the contrast, on a transparent background so the picture shows through. 50 gives lit 191 and
    unlit 38, 100 gives 230 and 178. */
BxCharacterLcd::Style lcdStyleForContrast (int contrast, int pixelSnapping);
}
