// The animation of a portal appearing; it carries a portal's pairing number, which it never reads.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void PortalSpawnAnimationPreCreate(const Code& code) { PortalPairDefaults(code); }

}  // namespace

GAME_OBJECT(obj_portal_spawn_animation, GAME_HANDLER(PreCreate_0, PortalSpawnAnimationPreCreate));
