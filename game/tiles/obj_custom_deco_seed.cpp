// An object that carries a seed for the random choices of tiles and decoration; a room may set it.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void CustomDecoSeedPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"seed_deco">, 0}}); }

}  // namespace

GAME_OBJECT(obj_custom_deco_seed, GAME_HANDLER(PreCreate_0, CustomDecoSeedPreCreate));
