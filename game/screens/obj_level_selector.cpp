// The ring that marks the chosen level button: it glides there twice as fast as other movable
// sprites.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void SelectorPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"_speed">, 12}}); }

GAME_OBJECT(obj_level_selector, GAME_HANDLER(PreCreate_0, SelectorPreCreate));

}  // namespace
