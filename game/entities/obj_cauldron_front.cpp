// The cauldron drawn in front of the player; its letter in lower case unless the room gives one.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void CauldronFrontPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"secret_level">, "a"}}); }

}  // namespace

GAME_OBJECT(obj_cauldron_front, GAME_HANDLER(PreCreate_0, CauldronFrontPreCreate));
