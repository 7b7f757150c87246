/*
 * Holds one UI scale for the process, clamped when it is set.
 */
#include "BxUiScale.h"

#include <algorithm>

namespace bxjuce
{
namespace
{
float globalUiScale = 1.0f;
}

void setGlobalUiScale (float scale)
{
    globalUiScale = std::clamp (scale, 1.0f, 4.0f);
}

float getGlobalUiScale()
{
    return globalUiScale;
}
}
