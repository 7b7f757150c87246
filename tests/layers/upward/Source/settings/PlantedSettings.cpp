#include "PlantedApp.h"
