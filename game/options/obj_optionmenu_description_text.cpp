// A row's description: a label that slides 12 pixels to the right while its row has the focus and
// back when it loses it, eased as the gliding GUI sprites are, but along x alone.
#include "gui/Glide.h"
#include "options/OptionRow.h"

#include <cmath>
#include <utility>

namespace {

using namespace game;
using namespace game::options;

void DescriptionCreate(const Code& code) {
    code.EventInherited();
    for (const auto& [variable, value] : {std::pair{&Var<"x_text">, 0}, {&Var<"target_x">, 0}, {&Var<"old_target_x">, 0},
                                          {&Var<"localpos">, 1}, {&Var<"localspeed">, 0}, {&Var<"threshold">, 1},
                                          {&Var<"_speed">, 3}, {&Var<"target_x_inactive">, 0}, {&Var<"target_x_active">, 12}}) {
        code.Set(*variable, value);
    }
}

void DescriptionStep(const Code& code) {
    code.EventInherited();
    // The inherited pass ends a text marked for destruction.
    if (!code.Call<"instance_exists">(code.Get(BuiltinVar<"id">)).Truth()) return;
    const double shift = code.Get(Var<"x_text">).Real(), target = code.Get(Var<"target_x">).Real();
    if (Less(std::abs(shift - target), code.Get(Var<"threshold">).Real())) {
        code.Set(Var<"x_text">, target);
        return;
    }
    const double from = code.Get(Var<"old_target_x">).Real();
    code.Set(Var<"x_text">, from + (target - from) * gui::GlideStep(code));
}

void DescriptionDraw(const Code& code) { DrawRowText(code, code.Get(Var<"x_text">).Real()); }

GAME_OBJECT(obj_optionmenu_description_text, GAME_HANDLER(Create_0, DescriptionCreate),
            GAME_HANDLER(Other_24, DescriptionStep), GAME_HANDLER(Other_15, DescriptionDraw));

}  // namespace
