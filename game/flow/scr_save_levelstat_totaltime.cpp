// Does nothing: the time spent in a level is added with every recorded run.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_save_levelstat_totaltime(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_save_levelstat_totaltime, GAME_FUNCTION(scr_save_levelstat_totaltime));

}  // namespace
