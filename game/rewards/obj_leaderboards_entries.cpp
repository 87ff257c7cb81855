// The entry list of a leaderboard panel: under the global tab the page of ranks and, below the
// separator, the entries around the player; under the friends tab a window of the friends' list.
// Each drawing reads the stored lists afresh, so an answer shows in the next frame.
#include "gui/GuiTree.h"
#include "rewards/LeaderboardPanel.h"

namespace {

using namespace game;
using namespace game::leaderboard_panel;

constexpr int kEntryFont = 7;
constexpr int kRange = 1, kAroundUser = 2, kFriends = 4;
constexpr double kAroundUserOffset = 179;

void EntriesCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"lb_friends_offset">, 0);
}

void EntriesDraw(const Code& code) {
    code.EventInherited();
    code.Call<"draw_set_font">(kEntryFont);
    const Value host = code.GetOn(code.Get(Var<"parent">), Var<"parent">);
    if (Equal(code.GetOn(host, Var<"leaderboards_type">), Value(kGlobalTab))) {
        code.CallScript<"scr_draw_leaderboard_entries">(kRange, 0, 10, 0);
        code.CallScript<"scr_draw_leaderboard_entries">(kAroundUser, kAroundUserOffset, 5, 0);
    } else {
        code.CallScript<"scr_draw_leaderboard_entries">(kFriends, 0, 15, code.Get(Var<"lb_friends_offset">));
    }
}

GAME_OBJECT(obj_leaderboards_entries, GAME_HANDLER(Create_0, EntriesCreate), GAME_HANDLER(Other_15, EntriesDraw));

}  // namespace
