// Loads the open tab of the host's panel again; a closed panel asks for nothing.
#include "rewards/LeaderboardPanel.h"

namespace {

using namespace game;
using namespace game::leaderboard_panel;

Value scr_refresh_leaderboards(const Script& s) {
    if (!s.Get(Var<"leaderboards_active">).Truth()) return Value();
    if (Equal(s.Get(Var<"leaderboards_type">), Value(kGlobalTab))) {
        s.CallScript<"scr_load_global_leaderboards">(s.Arg(0), s.Arg(1));
    } else {
        s.CallScript<"scr_load_friends_leaderboards">(s.Arg(0), s.Arg(1));
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_refresh_leaderboards, GAME_FUNCTION(scr_refresh_leaderboards));

}  // namespace
