#include "rewards/HubStand.h"

namespace game {

namespace {

constexpr int kLightSprite = 177, kPlayer = 290;
constexpr double kLightScale = 0.7, kLightAlpha = 0.9;

}  // namespace

void HubStand_Create(const Code& code, const HubStandLook& look) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, code.Call<"make_colour_rgb">(look.red, look.green, look.blue),
                                    kLightScale, kLightAlpha);
    TooltipOwner_Create(code, look.promptAbove);
}

// This runs before the player moves in the tick, and the hub's handling, after the move, marks the
// prompt again while the player is still at the stand: so the mark clears here while the player was
// at the stand, and stays cleared from the tick the player has left it (or stands frozen, with
// nothing more to do here).
void HubStand_Tick(const Code& code) {
    code.EventInherited();
    const Value tooltip = code.Get(Var<"tooltip_object">);
    if (code.GetOn(tooltip, Var<"touching">).Truth() &&
        code.Call<"place_meeting">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), kPlayer).Truth()) {
        code.SetOn(tooltip, Var<"touching">, false);
    }
}

}  // namespace game
