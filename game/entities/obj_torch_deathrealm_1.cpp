// The first torch of the deathrealm, with a cold blue flame; rooms may give it a portal's pairing
// number, which it never reads.
#include "entities/DecorLights.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void PreCreate(const Code& code) { PortalPairDefaults(code); }

void Create(const Code& code) {
    LightedDecorCreate(code, {.red = 0, .green = 205, .blue = 249, .scale = 0.3, .alpha = 0.9, .scaleMax = 0.5});
}

}  // namespace

GAME_OBJECT(obj_torch_deathrealm_1, GAME_HANDLER(PreCreate_0, PreCreate), GAME_HANDLER(Create_0, Create));
