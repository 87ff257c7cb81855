// The board panel's entries are not shown yet: there is nothing to page, load or refresh.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_step_leaderboards_container(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_step_leaderboards_container, GAME_FUNCTION(scr_step_leaderboards_container));

}  // namespace
