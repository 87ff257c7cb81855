// The room of a world's level, by its number in play order.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_get_room_id(const Script& s) {
    const Value worlds = s.GetOn(s.Get(Global<"manager">), Var<"list_worlds">);
    return s.Call<"ds_list_find_value">(s.Call<"ds_list_find_value">(worlds, s.Arg(0)), s.Arg(1));
}

GAME_SCRIPT_ASSET(scr_get_room_id, GAME_FUNCTION(scr_get_room_id));

}  // namespace
