// Starts a glide of the movable sprite at the path, from where it is now (also in the middle of
// another glide) to the target; a path that names nothing starts nothing.
#include "gui/Glide.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_movable_sprite_set_target(const Script& s) {
    const Value sprite = s.CallScript<"scr_GUI_get">(s.Arg(0));
    if (IsNoone(sprite)) return Value();
    const double targetX = s.Real(1), targetY = s.Real(2);
    s.With(sprite, [&](const Code& element) {
        const Value x = element.Get(BuiltinVar<"x">), y = element.Get(BuiltinVar<"y">);
        element.Set(Var<"old_target_x">, x);
        element.Set(Var<"old_target_y">, y);
        element.Set(Var<"target_x">, targetX);
        element.Set(Var<"target_y">, targetY);
        element.Set(Var<"localpos">, 0);
        const double distance = element.Call<"point_distance">(x, y, targetX, targetY).Real();
        element.Set(Var<"localspeed">, GlideSpeed(element.Get(Var<"_speed">).Real(), distance));
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_movable_sprite_set_target, GAME_FUNCTION(scr_GUI_movable_sprite_set_target));

}  // namespace
