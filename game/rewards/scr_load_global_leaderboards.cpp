// Asks for the global page from the host's first rank, one rank more than a page so that paging
// can tell whether a next page exists, and for the entries around the player; titles the panel.
#include "rewards/LeaderboardPanel.h"

namespace {

using namespace game;
using namespace game::leaderboard_panel;

Value scr_load_global_leaderboards(const Script& s) {
    const Value title = s.Arg(0), board = s.Arg(1);
    const double start = s.Get(Var<"leaderboards_start">).Real();
    s.CallScript<"scr_steamworks_request_download_scores_range">(board, start, start + s.Get(Var<"leaderboards_range">).Real());
    s.CallScript<"scr_steamworks_request_download_scores_around_user">(board, -2, 2);
    s.SetOn(s.CallScript<"scr_GUI_get">(kLevelNamePath), Var<"text">, title);
    return Value();
}

GAME_SCRIPT_ASSET(scr_load_global_leaderboards, GAME_FUNCTION(scr_load_global_leaderboards));

}  // namespace
