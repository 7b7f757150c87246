#pragma once

namespace bxjuce
{
// One scale for the whole process: the editor sets it for the layout it shows, and widgets
// that size themselves against the screen (alerts, overlays) read it. Always within [1, 4].
void setGlobalUiScale (float scale);
float getGlobalUiScale();
}
