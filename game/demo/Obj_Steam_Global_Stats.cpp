// The statistics screen's global figures: asked for once, then printed to the console every step
// whether or not they have come, and printed in full as each answer arrives.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kHistoryDays = 60;

void Print(const Code& code, const Value& value) { code.Call<"show_debug_message">(value); }

void GlobalStatsCreate(const Code& code) {
    code.Call<"steam_request_global_stats">(kHistoryDays);
    code.Call<"steam_request_global_achievement_percentages">();
}

void GlobalStatsStep(const Code& code) {
    Print(code, code.Call<"steam_get_global_stat_int">("NumWins"));
    Print(code, code.Call<"steam_get_global_stat_real">("WalkedDist"));
    Print(code, code.Call<"steam_get_achievement_achieved_percent">("Winner"));
}

void GlobalStatsAsync(const Code& code) {
    const Value type = code.Call<"ds_map_find_value">(code.Get(BuiltinVar<"async_load">), "event_type");
    if (Equal(type, Value("steam_request_global_stats"))) {
        Print(code, code.Call<"steam_get_global_stat_int">("NumWins"));
        Print(code, code.Call<"steam_get_global_stat_real">("WalkedDist"));
        Print(code, code.Call<"steam_get_global_stat_history_int">("NumWins"));
        Print(code, code.Call<"steam_get_global_stat_history_real">("WalkedDist"));
    } else if (Equal(type, Value("steam_request_global_achievement_percentages"))) {
        Print(code, code.Call<"steam_get_most_achieved_achievement_info">());
    }
}

GAME_OBJECT(Obj_Steam_Global_Stats, GAME_HANDLER(Create_0, GlobalStatsCreate), GAME_HANDLER(Step_0, GlobalStatsStep),
            GAME_HANDLER(Other_69, GlobalStatsAsync));

}  // namespace
