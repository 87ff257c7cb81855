// A body of lava: whether only its top surface waves, and the speed and delay of a rising one.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void LavaPreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"only_top">, false}, {&Var<"spd">, 0}, {&Var<"delay">, 60}});
}

}  // namespace

GAME_OBJECT(obj_lava, GAME_HANDLER(PreCreate_0, LavaPreCreate));
