// A parachute; rooms may tag it with a gate, which it never reads.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ParachutePreCreate(const Code& code) { GateDefaults(code); }

}  // namespace

GAME_OBJECT(obj_parachute, GAME_HANDLER(PreCreate_0, ParachutePreCreate));
