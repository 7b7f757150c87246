/*
 * An empty type, all that a list file's include brings in.
 */
#pragma once

struct PlantedScreen {};
