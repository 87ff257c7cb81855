// A green-flamed torch; rooms may give it a portal's pairing number, which it never reads.
#include "entities/DecorLights.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void PreCreate(const Code& code) { PortalPairDefaults(code); }

void Create(const Code& code) {
    LightedDecorCreate(code, {.red = 30, .green = 200, .blue = 30, .scale = 0.4, .alpha = 0.7, .scaleMax = 0.6});
}

}  // namespace

GAME_OBJECT(obj_torch, GAME_HANDLER(PreCreate_0, PreCreate), GAME_HANDLER(Create_0, Create));
