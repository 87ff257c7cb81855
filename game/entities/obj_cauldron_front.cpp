// The front piece of a cauldron, with a letter of its own that a room may set.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void CauldronFrontPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"secret_level">, "a"}}); }

}  // namespace

GAME_OBJECT(obj_cauldron_front, GAME_HANDLER(PreCreate_0, CauldronFrontPreCreate));
