// Prepares the global save: its field names, its record before any load and the map through which
// it is written and read.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kNoone = -4;

Value scr_init_savefile_global(const Script& s) {
    s.Set(Global<"savefile_global_names">,
          s.CallScript<"Array">("version", "skin", "potion_color", "skin_unlocks", "potion_color_unlocks"));
    s.Set(Global<"savefile_global">, s.CallScript<"Array">(kNoone, 0, 0, kNoone, kNoone));
    s.Set(Global<"savemap_global">, s.Call<"ds_map_create">());
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_savefile_global, GAME_FUNCTION(scr_init_savefile_global));

}  // namespace
