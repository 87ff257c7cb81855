// How many secret levels a world holds.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_get_levelcount_secrets(const Script& s) {
    const Value secrets = s.GetOn(s.Get(Global<"manager">), Var<"list_worlds_secrets">);
    return s.Call<"ds_list_size">(s.Call<"ds_list_find_value">(secrets, s.Arg(0)));
}

GAME_SCRIPT_ASSET(scr_get_levelcount_secrets, GAME_FUNCTION(scr_get_levelcount_secrets));

}  // namespace
