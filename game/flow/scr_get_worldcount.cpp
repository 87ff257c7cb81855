// How many worlds the level catalogue holds.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_get_worldcount(const Script& s) {
    return s.Call<"ds_list_size">(s.GetOn(s.Get(Global<"manager">), Var<"list_worlds">));
}

GAME_SCRIPT_ASSET(scr_get_worldcount, GAME_FUNCTION(scr_get_worldcount));

}  // namespace
