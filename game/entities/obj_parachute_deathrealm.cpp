// The parachute of the deathrealm; rooms may tag it with a gate, which it never reads.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void DeathrealmParachutePreCreate(const Code& code) { GateDefaults(code); }

}  // namespace

GAME_OBJECT(obj_parachute_deathrealm, GAME_HANDLER(PreCreate_0, DeathrealmParachutePreCreate));
