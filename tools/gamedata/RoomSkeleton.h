#pragma once

#include "gamedata/GameSource.h"

#include <string>

namespace gamedata {

struct RoomSkeleton {
    std::string fileName;  // "NNN-Name.room", as the rooms folder names its files
    std::string text;
};

// A room file to start a level room that has none yet, named by its room name or index: the
// template's layers; a "Tiles" grid in the world's wall set with a one-cell border and a floor two
// cells deep; one instance marked for creation code per routine, in routine order, of the object
// the routine implies (the same rule that builds a room without a file); the player's spawn on
// the floor at the left, marked or not as the routines have it; and the world's goal on the floor
// at the right. The world comes from the routine that sets `world`. A SourceError names an
// unknown room, one that already has a file, one of another template and one with no world.
RoomSkeleton MakeRoomSkeleton(const GameSource& game, const std::string& room);

}  // namespace gamedata
