#include "PlantedScreen.h"
#include "sections/PlantedKnob.h"
