/*
 * Scrolls a menu area so that its focused child stays visible, handling both axes alike through
 * the kAxes table. KeepFocusInView moves only the targets, and EaseScroll moves only pos_x and
 * pos_y toward them, so calling them in that order lets a scroll begin in the same step. Both
 * setters must have run first, since each of the two reads values from both.
 */
#include "gui/MenuScrolling.h"

#include "gui/GuiTree.h"

#include <algorithm>
#include <cmath>

namespace game::gui {

namespace {

// One axis of the scroll: the offset, its target, the window's extent and the sprite's measures.
struct Axis {
    const VariableName* position;
    const VariableName* target;
    const VariableName* size;
    const BuiltinVariableName* point;
    const BuiltinVariableName* spriteOffset;
    const BuiltinVariableName* spriteSize;
};
const Axis kAxes[] = {
    {&Var<"pos_x">, &Var<"target_x">, &Var<"size_x">, &BuiltinVar<"x">, &BuiltinVar<"sprite_xoffset">, &BuiltinVar<"sprite_width">},
    {&Var<"pos_y">, &Var<"target_y">, &Var<"size_y">, &BuiltinVar<"y">, &BuiltinVar<"sprite_yoffset">, &BuiltinVar<"sprite_height">},
};

}  // namespace

void MenuScrollableDefaults(const Code& code) {
    code.Set(Var<"lerp_factor">, 0.9);
    code.Set(Var<"min_speed">, 0.5);
    code.Set(Var<"max_speed">, 8);
    code.Set(Var<"scroll_margin">, 40);
    code.Set(Var<"size_y">, 227);
    code.Set(Var<"size_x">, 426);
}

void MenuScrollableTargets(const Code& code) {
    code.Set(Var<"target_x">, 0);
    code.Set(Var<"target_y">, 0);
}

void KeepFocusInView(const Code& code) {
    const Value state = code.Get(Var<"state">);
    if (!code.Get(Var<"active">).Truth() || Equal(state, Value(kNoChild))) return;
    const Value child = ChildNamed(code, code.Get(BuiltinVar<"id">), state);
    if (IsNoone(child) || !code.Call<"instance_exists">(child).Truth()) return;
    const double margin = code.Get(Var<"scroll_margin">).Real();
    for (const Axis& axis : kAxes) {
        // The sprite's origin is taken off to get the near edge: y 300 with offset 10 and height
        // 40 spans 290 to 330.
        const double start = code.GetOn(child, *axis.point).Real() - code.GetOn(child, *axis.spriteOffset).Real();
        const double end = start + code.GetOn(child, *axis.spriteSize).Real();
        const double target = code.Get(*axis.target).Real(), size = code.Get(*axis.size).Real();
        // Compared with the target, not the current offset, so a scroll under way is not asked for
        // again. With target 0, size 227 and margin 40, an end at 330 gives 143; the window then
        // reaches 370 and the next pass changes nothing.
        if (Less(start, target)) {
            code.Set(*axis.target, start - margin);
        } else if (Greater(end, target + size)) {
            code.Set(*axis.target, end - size + margin);
        }
    }
}

void EaseScroll(const Code& code) {
    const double factor = code.Get(Var<"lerp_factor">).Real();
    const double least = code.Get(Var<"min_speed">).Real(), most = code.Get(Var<"max_speed">).Real();
    for (const Axis& axis : kAxes) {
        const double position = code.Get(*axis.position).Real(), target = code.Get(*axis.target).Real();
        // With the defaults, 100 pixels left gives 90, cut to 8, and 5 left gives 4.5. std::clamp
        // needs min_speed to be no greater than max_speed.
        const double speed = std::clamp(std::fabs(target - position) * factor, least, most);
        code.Set(*axis.position, code.CallScript<"Approach">(position, target, speed));
    }
}

}  // namespace game::gui
