// The trigger of an enterable secret area: it names the area the player's touch reveals.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void TriggerPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"secretarea_name">, "secretareaname"}}); }

}  // namespace

GAME_OBJECT(obj_secretarea_enterable_trigger, GAME_HANDLER(PreCreate_0, TriggerPreCreate));
