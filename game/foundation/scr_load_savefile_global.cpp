// Loads the global save file again. Nothing to load yet: the global save record is not kept, so
// this stands in for the loader and changes nothing.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_load_savefile_global(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_load_savefile_global, GAME_FUNCTION(scr_load_savefile_global));

}  // namespace
