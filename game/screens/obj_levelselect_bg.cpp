// A turning layer of the level select's backdrop: it turns by its angle speed each step and
// pulses by a tenth of the scale it had when made (its creator rescales it afterwards) around its
// own starting scale, a full pulse every 200 steps.
#include "screens/LevelSelectDress.h"

#include <numbers>

namespace {

using namespace game;

void LayerCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"angle_speed">, 2);
    const double scale = code.Get(BuiltinVar<"image_xscale">).Real();
    code.Set(Var<"scale_start">, scale);
    code.Set(Var<"scale_wobble_timer">, 0);
    code.Set(Var<"scale_wobble_range">, 0.1 * scale);
    code.Set(Var<"scale_wobble_speed">, std::numbers::pi / 100);
}

void LayerStep(const Code& code) {
    if (!level_select::PassKept(code)) return;
    code.Set(BuiltinVar<"image_angle">, code.Get(BuiltinVar<"image_angle">).Real() - code.Get(Var<"angle_speed">).Real());
    const double timer = code.Get(Var<"scale_wobble_timer">).Real() + code.Get(Var<"scale_wobble_speed">).Real();
    code.Set(Var<"scale_wobble_timer">, timer);
    const double scale = code.Get(Var<"scale_start">).Real() +
                         code.Call<"sin">(timer).Real() * code.Get(Var<"scale_wobble_range">).Real();
    code.Set(BuiltinVar<"image_xscale">, scale);
    code.Set(BuiltinVar<"image_yscale">, scale);
}

GAME_OBJECT(obj_levelselect_bg, GAME_HANDLER(Create_0, LayerCreate), GAME_HANDLER(Other_24, LayerStep));

}  // namespace
