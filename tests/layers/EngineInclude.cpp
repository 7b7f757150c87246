// Built as part of the layout tables or the parameter names, this must not compile: the art tool
// links those next to the framework's graphics alone, so they cannot see the engine's headers.
#include "OrnEngine.h"
