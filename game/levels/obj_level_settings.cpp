// The level settings of a room: the defaults that its routine in levels/roomcc.txt replaces.
#include "common/GameCode.h"

namespace {

using namespace game;

void LevelSettingsPreCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"levelname">, "Thornshade Ticket");
    code.Set(Var<"world">, -1);
    code.Set(Var<"seed_deco">, -1);
    code.Set(Var<"effect_rain">, false);
    code.Set(Var<"effect_heat">, false);
}

}  // namespace

GAME_OBJECT(obj_level_settings, GAME_HANDLER(PreCreate_0, LevelSettingsPreCreate));
