// A portal: the player who enters it comes out of the other portal of the room with the same
// pairing number.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void PortalPreCreate(const Code& code) { PortalPairDefaults(code); }

}  // namespace

GAME_OBJECT(obj_portal, GAME_HANDLER(PreCreate_0, PortalPreCreate));
