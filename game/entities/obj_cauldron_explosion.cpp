// The burst of a cauldron the player entered: hidden for its first second, then shown, shaking
// the screen for as long as it lasts.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr double kShakeX = 4, kShakeY = 2;

void CauldronExplosionCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, 5);
    code.Set(BuiltinVar<"visible">, false);
    code.Set(Var<"timer">, 0);
    code.Set(Var<"timer_explode">, 60);
}

void CauldronExplosionStep(const Code& code) {
    const double timer = code.Get(Var<"timer">).Real() + 1;
    code.Set(Var<"timer">, timer);
    const double explode = code.Get(Var<"timer_explode">).Real();
    if (Equal(timer, explode)) code.Set(BuiltinVar<"visible">, true);
    if (GreaterEqual(timer, explode)) code.CallScript<"scr_set_screenshake">(kShakeX, kShakeY);
}

}  // namespace

GAME_OBJECT(obj_cauldron_explosion, GAME_HANDLER(Create_0, CauldronExplosionCreate),
            GAME_HANDLER(Other_12, CauldronExplosionStep));
