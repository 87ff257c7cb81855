// One step of the host's open leaderboard panel: page back, else page forward, else switch tabs.
// Global pages are asked of the service page by page; friends' pages are windows over the one
// list their load stored. Forward needs the stored list to reach past the page being left, so two
// presses before an answer both read the same list.
#include "rewards/LeaderboardPanel.h"

namespace {

using namespace game;
using namespace game::leaderboard_panel;

constexpr int kTabLeft = 14, kTabRight = 15, kTab2Left = 16, kTab2Right = 17;

bool Pressed(const Code& code, int action) { return code.CallScript<"scr_action_check_pressed">(action).Truth(); }

double Number(const Code& code, const VariableName& variable) { return code.Get(variable).Real(); }

Value Entries(const Code& code) { return code.GetOn(code.Get(Var<"container_leaderboards">), Var<"lb_entries">); }

void RequestRange(const Code& code, const Value& board) {
    const double start = Number(code, Var<"leaderboards_start">);
    code.CallScript<"scr_steamworks_request_download_scores_range">(board, start, start + Number(code, Var<"leaderboards_range">));
}

// Whether the stored list of the kind holds at least the count of entries.
bool StoredAtLeast(const Code& code, int kind, double count) {
    const Value list = StoredEntries(code, kind);
    if (Equal(list, Value(-1)) || !code.Call<"is_array">(list).Truth()) return false;
    return !Less(code.Call<"array_length">(list).Real(), count);
}

void PageBack(const Code& code, const Value& board, bool global) {
    if (Equal(code.Get(Var<"leaderboards_page">), Value(1))) return;
    code.Set(Var<"leaderboards_page">, Number(code, Var<"leaderboards_page">) - 1);
    if (global) {
        code.Set(Var<"leaderboards_start">,
                 code.CallScript<"Approach">(code.Get(Var<"leaderboards_start">), 1, code.Get(Var<"leaderboards_range">)));
        RequestRange(code, board);
        return;
    }
    const Value entries = Entries(code);
    code.SetOn(entries, Var<"lb_friends_offset">,
               code.CallScript<"Approach">(code.GetOn(entries, Var<"lb_friends_offset">), 0, code.Get(Var<"leaderboards_friends_range">)));
}

void PageForward(const Code& code, const Value& board, bool global) {
    if (global) {
        const double range = Number(code, Var<"leaderboards_range">);
        if (!StoredAtLeast(code, 1, range + 1)) return;
        code.Set(Var<"leaderboards_page">, Number(code, Var<"leaderboards_page">) + 1);
        code.Set(Var<"leaderboards_start">, Number(code, Var<"leaderboards_start">) + range);
        RequestRange(code, board);
        return;
    }
    const Value entries = Entries(code);
    const double offset = code.GetOn(entries, Var<"lb_friends_offset">).Real();
    const double range = Number(code, Var<"leaderboards_friends_range">);
    if (!StoredAtLeast(code, 4, offset + range + 1)) return;
    code.Set(Var<"leaderboards_page">, Number(code, Var<"leaderboards_page">) + 1);
    code.SetOn(entries, Var<"lb_friends_offset">, offset + range);
}

// The separator stands only under the global tab; the highlight glides over the tab now open.
void SwitchTab(const Code& code, const Value& board, bool fullRun, bool global) {
    const Value panel = code.Get(Var<"container_leaderboards">);
    code.Set(Var<"leaderboards_type">, global ? kFriendsTab : kGlobalTab);
    const Value seperatorX = global ? Value(-10000) : code.GetOn(panel, Var<"x_seperator">);
    code.With(code.GetOn(panel, Var<"lb_seperator">), [&](const Code& on) { on.Set(BuiltinVar<"x">, seperatorX); });
    const Value highlightY = code.GetOn(code.GetOn(panel, Var<"tabs_highlight">), BuiltinVar<"y">);
    code.CallScript<"scr_GUI_movable_sprite_set_target">(
        kHighlightPath, code.GetOn(panel, *(global ? &Var<"x_highlight_friends"> : &Var<"x_highlight_global">)), highlightY);
    if (fullRun) {
        code.CallScript<"scr_refresh_leaderboards">(board, board);
        return;
    }
    const Value manager = code.Get(Global<"manager">);
    code.CallScript<"scr_refresh_leaderboards">(
        code.CallScript<"scr_get_leaderboard_level_name">(code.GetOn(manager, Var<"current_world">),
                                                          code.GetOn(manager, Var<"current_level">)),
        board);
}

Value scr_step_leaderboards_container(const Script& s) {
    const Value board = s.Arg(0);
    const bool global = Equal(s.Get(Var<"leaderboards_type">), Value(kGlobalTab));
    if (Pressed(s, kTabLeft)) {
        PageBack(s, board, global);
    } else if (Pressed(s, kTabRight)) {
        PageForward(s, board, global);
    } else if (Pressed(s, kTab2Left) || Pressed(s, kTab2Right)) {
        SwitchTab(s, board, s.Arg(1).Truth(), global);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_step_leaderboards_container, GAME_FUNCTION(scr_step_leaderboards_container));

}  // namespace
