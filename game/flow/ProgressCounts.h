#pragma once

#include "flow/LevelStats.h"

// Counts over the slot's level map, which each count decodes once.
namespace game {

enum class Secrets { Skip, Count };

// How many levels of the world have the element set: the normal levels, then the secret levels
// when asked.
double CountLevelStats(const Code& code, const Value& world, LevelStat element, Secrets secrets);
// The same summed over every world of the catalogue.
double CountLevelStatsOfAllWorlds(const Code& code, LevelStat element, Secrets secrets);

// Whether every level of the world, normal and secret, has the element set.
bool AllLevelStatsSet(const Code& code, const Value& world, LevelStat element);

}  // namespace game
