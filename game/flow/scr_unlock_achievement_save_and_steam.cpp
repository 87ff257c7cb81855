// Marks an achievement earned in a decoded achievement map and offers it to the online service;
// gives the map back, which the caller stores and destroys.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_unlock_achievement_save_and_steam(const Script& s) {
    const Value map = s.Arg(0), id = s.Arg(1);
    s.Call<"ds_map_set">(map, id, true);
    s.CallScript<"scr_steam_unlock_achievement">(id);
    return map;
}

GAME_SCRIPT_ASSET(scr_unlock_achievement_save_and_steam, GAME_FUNCTION(scr_unlock_achievement_save_and_steam));

}  // namespace
