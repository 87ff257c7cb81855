// A droplet of potion liquid, which glows faintly as it flies.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kLightSprite = 177;

void PotionDropletCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, code.Call<"make_colour_rgb">(255, 50, 255), 0.1, 1);
}

GAME_OBJECT(obj_splash_particle_potion, GAME_HANDLER(Create_0, PotionDropletCreate));

}  // namespace
