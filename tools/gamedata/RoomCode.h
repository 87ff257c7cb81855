#pragma once

#include "gamedata/GameSource.h"

#include <map>
#include <string>
#include <vector>

namespace gamedata {

// The C++ source of each room's creation-code routines, by room name, in the order of the
// routines' lines: each routine assigns its constants to self's variables, each value of its own
// kind, and declares itself as the room code of its table name.
std::map<std::string, std::string> GenerateRoomCode(const std::vector<RoomCodeSource>& routines);

}  // namespace gamedata
