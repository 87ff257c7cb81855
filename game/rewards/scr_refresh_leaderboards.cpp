// The board panel's entries are not shown yet: there is nothing to page, load or refresh.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_refresh_leaderboards(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_refresh_leaderboards, GAME_FUNCTION(scr_refresh_leaderboards));

}  // namespace
