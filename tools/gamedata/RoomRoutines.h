#pragma once

#include "gamedata/GameSource.h"

#include <string>
#include <vector>

namespace gamedata {

// The objects that a room's creation-code routines 0 to routines - 1 imply, in routine order: for
// each, the first object that declares every variable the routine sets. A routine that sets only
// the runner's own variables, which every object has, or one the room code file lacks, gets the
// fallback marker rather than some object whose code would then run in the room. A room without a
// file is built with these, and a room skeleton starts from them.
std::vector<std::string> RoutineObjects(const GameSource& game, const std::string& room, int32_t routines,
                                        const std::string& fallback);

}  // namespace gamedata
