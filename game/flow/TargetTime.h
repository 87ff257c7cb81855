#pragma once

#include "common/GameCode.h"

namespace game {

// A level's target time in ticks from the manager's list of normal levels or, for a secret letter,
// its list of secret levels; -1 when the world or the level lies past the end of its list.
Value TargetTime(const Script& s, const VariableName& levels, const VariableName& secrets);

}  // namespace game
