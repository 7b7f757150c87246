/*
 * An empty type, all that a settings file's include brings in.
 */
#pragma once

struct PlantedApp {};
