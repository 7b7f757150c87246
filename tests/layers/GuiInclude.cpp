// Built as part of a headless layer, this must not compile: the layer links no GUI module, so
// it cannot see one's headers.
#include <juce_gui_basics/juce_gui_basics.h>
