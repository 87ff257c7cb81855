// Sets an achievement at the online service by its index, unless the service already has it set.
#include "common/GameCode.h"

namespace {

using namespace game;

Value Name(const Code& code, const Value& index) {
    return code.Call<"ds_list_find_value">(code.Get(Global<"list_achievements_names">), index);
}

Value scr_steam_unlock_achievement(const Script& s) {
    if (!s.Call<"steam_get_achievement">(Name(s, s.Arg(0))).Truth()) s.Call<"steam_set_achievement">(Name(s, s.Arg(0)));
    return Value();
}

GAME_SCRIPT_ASSET(scr_steam_unlock_achievement, GAME_FUNCTION(scr_steam_unlock_achievement));

}  // namespace
