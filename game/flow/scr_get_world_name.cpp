// A world's name in the current language.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_get_world_name(const Script& s) {
    return s.Call<"ds_list_find_value">(s.GetOn(s.Get(Global<"manager">), Var<"list_worlds_names">), s.Arg(0));
}

GAME_SCRIPT_ASSET(scr_get_world_name, GAME_FUNCTION(scr_get_world_name));

}  // namespace
