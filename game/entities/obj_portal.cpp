// A portal: the player who enters it comes out of the other portal of the room with the same
// pairing number (the player's movement makes the trip). After a trip it spins fast and slows back
// to its resting spin.
#include "entities/PortalSpin.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

constexpr int kLightSprite = 177;
constexpr double kCooldown = 1, kTripSpin = 4;

void PortalPreCreate(const Code& code) { PortalPairDefaults(code); }

void PortalCreate(const Code& code) {
    code.EventInherited();
    PortalSpin_Create(code, {{&Var<"portal_cooldown">, kCooldown},
                             {&Var<"timer_portal">, kCooldown},
                             {&Var<"touched">, false},
                             {&Var<"image_speed_min">, kPortalRestingSpin},
                             {&Var<"image_speed_max">, kTripSpin},
                             {&Var<"image_speed_acc">, kPortalSpinFall},
                             {&Var<"_image_speed">, kPortalRestingSpin}});
    code.CallScript<"light_create">(kLightSprite, PortalSpin_LightColour(code), 0.4, 1, 0.6, 4, 1);
}

void PortalStep(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer_portal">, code.Get(Var<"timer_portal">).Real() + 1);
    if (code.Get(Var<"touched">).Truth()) {
        code.Set(Var<"_image_speed">, code.Get(Var<"image_speed_max">));
        code.Set(Var<"touched">, false);
    }
    PortalSpin_Slow(code);
}

}  // namespace

GAME_OBJECT(obj_portal, GAME_HANDLER(PreCreate_0, PortalPreCreate), GAME_HANDLER(Create_0, PortalCreate),
            GAME_HANDLER(Other_12, PortalStep));
