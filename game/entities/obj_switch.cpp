// A switch: activated, it triggers the leading block of its gate.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void SwitchPreCreate(const Code& code) { GateDefaults(code); }

}  // namespace

GAME_OBJECT(obj_switch, GAME_HANDLER(PreCreate_0, SwitchPreCreate));
