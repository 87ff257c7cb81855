// An enterable secret area: its bounding box is the region a matching trigger reveals.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void AreaPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"name">, "secretareaname"}}); }

}  // namespace

GAME_OBJECT(obj_secretarea_enterable, GAME_HANDLER(PreCreate_0, AreaPreCreate));
