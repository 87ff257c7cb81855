// A campfire of the deathrealm: quick blue flames whose light sits over the middle of the fire.
#include "entities/DecorLights.h"

namespace {

using namespace game;

constexpr double kFlameSpeed = 0.75;
constexpr int kLightOffset = 8;

void Create(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, kFlameSpeed);
    DecorLightCreate(code, {.red = 0, .green = 205, .blue = 249, .scale = 0.3, .alpha = 0.9, .scaleMax = 0.5});
    code.Set(Var<"light_x_offset">, kLightOffset);
    code.Set(Var<"light_y_offset">, kLightOffset);
}

}  // namespace

GAME_OBJECT(obj_deathrealm_fire, GAME_HANDLER(Create_0, Create));
