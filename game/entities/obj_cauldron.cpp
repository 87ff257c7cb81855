// A cauldron: the entrance to the secret level of the current world whose letter it carries.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void CauldronPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"secret_level">, "A"}}); }

}  // namespace

GAME_OBJECT(obj_cauldron, GAME_HANDLER(PreCreate_0, CauldronPreCreate));
