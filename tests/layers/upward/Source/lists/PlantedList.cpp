#include "screens/PlantedScreen.h"
