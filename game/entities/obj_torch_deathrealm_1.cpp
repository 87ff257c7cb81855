// The first torch of the deathrealm; rooms may give it a portal's pairing number, which it never
// reads.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void DeathrealmTorchPreCreate(const Code& code) { PortalPairDefaults(code); }

}  // namespace

GAME_OBJECT(obj_torch_deathrealm_1, GAME_HANDLER(PreCreate_0, DeathrealmTorchPreCreate));
