// The bell in the hub at which souls buy the next skin: a violet light, and a prompt above it that
// shows the confirm button while the player stands at the bell.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kLightSprite = 177, kTooltip = 131, kPlayer = 290;
constexpr int kMenuConfirm = 9;
constexpr double kPromptAbove = 70;

void BellCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, code.Call<"make_colour_rgb">(193, 75, 255), 0.7, 0.9);
    code.Set(Var<"tooltip_object">,
             code.Call<"instance_create_layer">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">).Real() - kPromptAbove,
                                                "GUI", kTooltip));
}

// The hub's handling runs this in every tick in which the player stands at the bell.
void BellPlayerAtIt(const Code& code) {
    const Value tooltip = code.Get(Var<"tooltip_object">);
    code.SetOn(tooltip, Var<"tooltip_image">,
               code.CallScript<"scr_get_action_to_firstimage">(kMenuConfirm, code.Get(Global<"controller_type">)));
    code.SetOn(tooltip, Var<"touching">, true);
}

// The prompt goes once the player has left the bell.
void BellTick(const Code& code) {
    code.EventInherited();
    const Value tooltip = code.Get(Var<"tooltip_object">);
    if (code.GetOn(tooltip, Var<"touching">).Truth() &&
        !code.Call<"place_meeting">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), kPlayer).Truth()) {
        code.SetOn(tooltip, Var<"touching">, false);
    }
}

GAME_OBJECT(obj_reaper_bell, GAME_HANDLER(Create_0, BellCreate), GAME_HANDLER(Other_16, BellPlayerAtIt),
            GAME_HANDLER(Other_12, BellTick));

}  // namespace
