/*
 * An empty type, all that a screen file's include brings in.
 */
#pragma once

struct PlantedKnob {};
