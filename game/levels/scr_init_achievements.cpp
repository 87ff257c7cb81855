// The identifiers of the game's 27 achievements at the online service, by achievement index.
#include "common/GameCode.h"

namespace {

using namespace game;

// Copies a fixed table of names, in order, into a new list held in a global, so a name's place
// here is its index there: "beat_world_1" is 0, "death_1" is 5, "4_souls" is 26. Inserting or
// moving an entry shifts the indices after it, and the stated size must grow with the table.
constexpr const char* kAchievements[27] = {
    "beat_world_1",      "beat_world_2",      "beat_world_3",      "beat_world_4",      "beat_world_5",
    "death_1",           "death_69",          "death_420",         "first_soul",        "all_souls",
    "first_secret",      "all_keys",          "speedrunner",       "all_skins",         "all_colors",
    "beat_world_1_gold", "beat_world_2_gold", "beat_world_3_gold", "beat_world_4_gold", "beat_world_5_gold",
    "beat_world_1_dia",  "beat_world_2_dia",  "beat_world_3_dia",  "beat_world_4_dia",  "beat_world_5_dia",
    "first_diamond",     "4_souls",
};

Value scr_init_achievements(const Script& s) {
    const Value list = s.Call<"ds_list_create">();
    // The global holds the list's handle, not a copy, so the names added afterwards are reachable
    // through it.
    s.Set(Global<"list_achievements_names">, list);
    for (const char* name : kAchievements) s.Call<"ds_list_add">(list, name);
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_achievements, GAME_FUNCTION(scr_init_achievements));

}  // namespace
