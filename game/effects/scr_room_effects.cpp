// Starts the weather that the level settings ask for; the haze is off unless they ask for it.
#include "common/GameCode.h"
#include "common/LevelSettings.h"

namespace {

using namespace game;

Value scr_room_effects(const Script& s) {
    s.Set(Global<"heat">, false);
    if (LevelSetting(s, Var<"effect_rain">).Truth()) s.CallScript<"scr_create_rain">();
    if (LevelSetting(s, Var<"effect_heat">).Truth()) s.CallScript<"scr_create_heat">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_room_effects, GAME_FUNCTION(scr_room_effects));

}  // namespace
