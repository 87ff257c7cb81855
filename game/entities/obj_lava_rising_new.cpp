// A body of lava that rises faster than the plain rising lava and waves on its top surface only.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void FastRisingLavaPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"spd">, 2}, {&Var<"only_top">, true}}); }

}  // namespace

GAME_OBJECT(obj_lava_rising_new, GAME_HANDLER(PreCreate_0, FastRisingLavaPreCreate));
