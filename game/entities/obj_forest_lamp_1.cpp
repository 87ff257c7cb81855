// The forest's lamp with its warm yellow light; rooms may give it a portal's pairing number, which
// it never reads.
#include "entities/DecorLights.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void PreCreate(const Code& code) { PortalPairDefaults(code); }

void Create(const Code& code) {
    LightedDecorCreate(code, {.red = 255, .green = 235, .blue = 87, .scale = 0.4, .alpha = 0.9, .scaleMax = 0.6});
}

}  // namespace

GAME_OBJECT(obj_forest_lamp_1, GAME_HANDLER(PreCreate_0, PreCreate), GAME_HANDLER(Create_0, Create));
