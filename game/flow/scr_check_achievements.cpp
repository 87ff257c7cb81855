// Evaluates every achievement's condition against the slot and unlocks each one that holds, in the
// slot record and at the online service. An achievement already earned is offered again: the
// service's own state keeps it from being set twice. Writes no file.
#include "flow/LevelStats.h"
#include "foundation/SaveRecord.h"

#include <array>

namespace {

using namespace game;

// The argument of a condition, made only when its achievement's turn comes.
using Bound = Value (*)(const Code& code);

template <int N>
Value Fixed(const Code&) {
    return Value(N);
}
Value OneHour(const Code& code) { return code.CallScript<"scr_timer_to_ticks">("60:00.000"); }
Value AllSkins(const Code& code) { return code.Call<"ds_list_size">(code.Get(Global<"list_skin_sprites">)); }
Value AllColors(const Code& code) { return code.Call<"ds_list_size">(code.Get(Global<"list_skin_colors">)); }

struct Achievement {
    int id;
    const GlobalName& test;
    Bound bound;  // none: the test takes no argument
};

// In the order of evaluation, which puts "4_souls" (id 26) between the other two souls tests.
const Achievement kAchievements[] = {
    {0, Global<"scr_check_if_world_beaten">, Fixed<0>},
    {1, Global<"scr_check_if_world_beaten">, Fixed<1>},
    {2, Global<"scr_check_if_world_beaten">, Fixed<2>},
    {3, Global<"scr_check_if_world_beaten">, Fixed<3>},
    {4, Global<"scr_check_if_world_beaten">, Fixed<4>},
    {5, Global<"scr_check_if_reached_deaths">, Fixed<1>},
    {6, Global<"scr_check_if_reached_deaths">, Fixed<69>},
    {7, Global<"scr_check_if_reached_deaths">, Fixed<420>},
    {8, Global<"scr_check_if_reached_souls">, Fixed<1>},
    {26, Global<"scr_check_if_reached_souls">, Fixed<4>},
    {9, Global<"scr_check_if_reached_souls">, Fixed<40>},
    {10, Global<"scr_check_if_unlocked_any_secret_level">, nullptr},
    {11, Global<"scr_check_if_reached_keys">, Fixed<16>},
    {12, Global<"scr_check_if_any_percent_time_is_lower_than">, OneHour},
    {13, Global<"scr_check_if_reached_skins">, AllSkins},
    {14, Global<"scr_check_if_reached_colors">, AllColors},
    {15, Global<"scr_check_if_world_gold">, Fixed<0>},
    {16, Global<"scr_check_if_world_gold">, Fixed<1>},
    {17, Global<"scr_check_if_world_gold">, Fixed<2>},
    {18, Global<"scr_check_if_world_gold">, Fixed<3>},
    {19, Global<"scr_check_if_world_gold">, Fixed<4>},
    {20, Global<"scr_check_if_world_diamond">, Fixed<0>},
    {21, Global<"scr_check_if_world_diamond">, Fixed<1>},
    {22, Global<"scr_check_if_world_diamond">, Fixed<2>},
    {23, Global<"scr_check_if_world_diamond">, Fixed<3>},
    {24, Global<"scr_check_if_world_diamond">, Fixed<4>},
    {25, Global<"scr_check_if_reached_diamonds">, Fixed<1>},
};

bool Holds(const Code& code, const Achievement& achievement) {
    const Value test = code.Get(achievement.test);
    if (!achievement.bound) return code.CallScriptValue(test, {}).Truth();
    const std::array<Value, 1> bound{achievement.bound(code)};
    return code.CallScriptValue(test, bound).Truth();
}

Value scr_check_achievements(const Script& s) {
    const double started = s.Call<"get_timer">().Real();
    Value map = s.CallScript<"scr_internal_get_achievement">();
    for (const Achievement& achievement : kAchievements) {
        if (Holds(s, achievement)) {
            map = s.CallScript<"scr_unlock_achievement_save_and_steam">(map, Value::Int64(achievement.id));
        }
    }
    StoreFieldMap(s, SlotRecord(), kSlotAchievements, map);
    const Value elapsed(s.Call<"get_timer">().Real() - started);
    s.Call<"show_debug_message">("Checked achievements in " + s.Call<"string">(elapsed).Text() + " microseconds");
    return Value();
}

GAME_SCRIPT_ASSET(scr_check_achievements, GAME_FUNCTION(scr_check_achievements));

}  // namespace
