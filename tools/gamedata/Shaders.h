#pragma once

#include "datafile/GameChunks.h"
#include "gamedata/GameSource.h"

#include <vector>

namespace gamedata {

// The shader table, dense: a hole holds the pass-through shader. A stage the display device cannot
// use is a SourceError at its line.
std::vector<datafile::ShaderDef> BuildShaders(const GameSource& game);

}  // namespace gamedata
