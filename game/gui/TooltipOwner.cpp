#include "gui/TooltipOwner.h"

namespace game {

namespace {

constexpr int kTooltip = 131, kPlayer = 290;
constexpr int kMenuConfirm = 9;

}  // namespace

void TooltipOwner_Create(const Code& code, double height) {
    code.Set(Var<"tooltip_object">, code.Call<"instance_create_layer">(code.Get(BuiltinVar<"x">),
                                                                      code.Get(BuiltinVar<"y">).Real() - height, "GUI",
                                                                      kTooltip));
}

// The glyph is set before the prompt first shows, which draws it.
void TooltipOwner_PlayerAt(const Code& code) {
    const Value tooltip = code.Get(Var<"tooltip_object">);
    code.SetOn(tooltip, Var<"tooltip_image">,
               code.CallScript<"scr_get_action_to_firstimage">(kMenuConfirm, code.Get(Global<"controller_type">)));
    code.SetOn(tooltip, Var<"touching">, true);
}

// The hub's handling runs later in the tick than this and shows the prompt again while the player
// stays, so that only leaving hides it.
void TooltipOwner_Tick(const Code& code) {
    const Value tooltip = code.Get(Var<"tooltip_object">);
    if (code.GetOn(tooltip, Var<"touching">).Truth() &&
        !code.Call<"place_meeting">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), kPlayer).Truth()) {
        code.SetOn(tooltip, Var<"touching">, false);
    }
}

}  // namespace game
