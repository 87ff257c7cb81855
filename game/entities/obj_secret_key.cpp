// The secret key: touching it ends the level like a goal, with the key recorded as found. On the
// entry it sends out its shockwave from where the player stood and vanishes with its particles,
// staying in the room unseen.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kWhite = 16777215, kLightSprite = 177;
constexpr int kParticleType = 22, kBackSystem = 2;
constexpr int kShockwaveLayer = 3;

void SecretKeyCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, kWhite, 0.7, 1);
    // One particle every other tick on the average, over a square around the key.
    code.CallScript<"particles_create_stream">(kParticleType, kBackSystem, -2, code.Get(BuiltinVar<"x">),
                                               code.Get(BuiltinVar<"y">), 40, 40, 1, 2);
}

void SecretKeyEntered(const Code& code) {
    code.CallScript<"scr_shockwave_create">(kShockwaveLayer, code.Get(Var<"x_shockwave">), code.Get(Var<"y_shockwave">),
                                            0.2, 1, 30, 1, 0.25, 0, "enter_goal_secret");
    code.Set(BuiltinVar<"visible">, false);
    code.CallScript<"particles_destroy">();
}

}  // namespace

GAME_OBJECT(obj_secret_key, GAME_HANDLER(Create_0, SecretKeyCreate), GAME_HANDLER(Other_15, SecretKeyEntered));
