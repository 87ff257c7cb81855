// Prepares the slot save: its field names, the map through which it is written and read, no slot
// chosen, and the record's values before any slot is made or loaded.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kNoone = -4;

Value scr_init_savefile(const Script& s) {
    s.Set(Global<"savefile_names">,
          s.CallScript<"Array">("current_level", "levels", "total_time", "total_deaths", "currency_gold",
                                "currency_souls", "secret_keys", "achievements", "hub_door_cosmetics",
                                "hub_door_speedrun", "complete_any_percent", "time_any_percent", "hub_door_world_5",
                                "skin_unlocks", "potion_color_unlocks", "pressed_camera_button"));
    s.Set(Global<"savemap">, s.Call<"ds_map_create">());
    s.Set(Global<"savefile_current">, "none");
    s.Set(Global<"savefile">, s.CallScript<"Array">("0-0", kNoone, 0, 0, 0, 0, 0, kNoone, false, false, false, -1,
                                                    false, kNoone, kNoone, false));
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_savefile, GAME_FUNCTION(scr_init_savefile));

}  // namespace
