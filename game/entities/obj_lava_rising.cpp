// Lava that starts to rise a while after the room begins and climbs at a steady speed.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void RisingLavaPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"spd">, 1}, {&Var<"delay">, 60}}); }

}  // namespace

GAME_OBJECT(obj_lava_rising, GAME_HANDLER(PreCreate_0, RisingLavaPreCreate));
