// The room of a meta-room number: the menus and the other rooms outside the worlds.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_get_meta_room(const Script& s) {
    return s.Call<"array_get">(s.GetOn(s.Get(Global<"manager">), Var<"meta_rooms">), s.Arg(0));
}

GAME_SCRIPT_ASSET(scr_get_meta_room, GAME_FUNCTION(scr_get_meta_room));

}  // namespace
