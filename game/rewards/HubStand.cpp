#include "rewards/HubStand.h"

namespace game {

namespace {

constexpr int kLightSprite = 177;
constexpr double kLightScale = 0.7, kLightAlpha = 0.9;

}  // namespace

void HubStand_Create(const Code& code, const HubStandLook& look) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, code.Call<"make_colour_rgb">(look.red, look.green, look.blue),
                                    kLightScale, kLightAlpha);
    TooltipOwner_Create(code, look.promptAbove);
}

void HubStand_Tick(const Code& code) {
    code.EventInherited();
    TooltipOwner_Tick(code);
}

}  // namespace game
