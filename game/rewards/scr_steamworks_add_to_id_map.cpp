// Records the id of the call of the kind that the service accepted last: answers to earlier calls
// of the kind are no longer recognised.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_steamworks_add_to_id_map(const Script& s) {
    s.Call<"ds_map_set">(ControllerMap(s, Var<"steam_id_map">), s.Arg(0), s.Arg(1));
    return Value();
}

GAME_SCRIPT_ASSET(scr_steamworks_add_to_id_map, GAME_FUNCTION(scr_steamworks_add_to_id_map));

}  // namespace
