#pragma once

#include "gamedata/GameSource.h"

#include <cstdint>
#include <vector>

namespace gamedata {

// Binds every name of the game's sources to an index, checks the whole game and lays out the data
// file; a fault is a SourceError. The bytes depend only on the sources.
std::vector<uint8_t> CompileGame(const GameSource& game);

}  // namespace gamedata
