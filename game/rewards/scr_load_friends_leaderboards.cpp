// Asks for the friends' entries of a board, all of them at once (their pages are windows over
// the stored list), and titles the panel.
#include "rewards/LeaderboardPanel.h"

namespace {

using namespace game;
using namespace game::leaderboard_panel;

Value scr_load_friends_leaderboards(const Script& s) {
    s.CallScript<"scr_steamworks_request_download_scores_friends">(s.Arg(1));
    s.SetOn(s.CallScript<"scr_GUI_get">(kLevelNamePath), Var<"text">, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_load_friends_leaderboards, GAME_FUNCTION(scr_load_friends_leaderboards));

}  // namespace
