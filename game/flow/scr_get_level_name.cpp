// A level's name in the current language; in the super hub, the hub's name whatever the level, and
// in a world's hub, the world's name.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kSuperHub = 99;

Value scr_get_level_name(const Script& s) {
    const Value world = s.Arg(0), level = s.Arg(1);
    if (Equal(world, Value(kSuperHub))) return s.CallScript<"str">("levelname.hub.name", Value());
    const Value manager = s.Get(Global<"manager">);
    // A world's hub holds its own room as the level, which is no slot of the world's name list.
    if (Equal(level, s.Call<"ds_list_find_value">(s.GetOn(manager, Var<"list_hubs">), world))) {
        return s.CallScript<"scr_get_world_name">(world);
    }
    if (s.CallScript<"scr_check_if_secret_level">(level).Truth()) {
        const Value names = s.GetOn(manager, Var<"list_worlds_level_names_secrets">);
        return s.Call<"ds_list_find_value">(s.Call<"ds_list_find_value">(names, world),
                                            s.CallScript<"scr_convert_secret_to_number">(level));
    }
    const Value names = s.GetOn(manager, Var<"list_worlds_level_names">);
    return s.Call<"ds_list_find_value">(s.Call<"ds_list_find_value">(names, world), level);
}

GAME_SCRIPT_ASSET(scr_get_level_name, GAME_FUNCTION(scr_get_level_name));

}  // namespace
