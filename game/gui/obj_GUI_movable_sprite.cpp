// A GUI element that glides to the target that scr_GUI_movable_sprite_set_target gives it, fast at
// first and slowing down towards it, one step in each of its second passes.
#include "common/VariableDefaults.h"
#include "gui/Glide.h"

namespace {

using namespace game;
using namespace game::gui;

void MovableSpritePreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"_speed">, 6}, {&Var<"threshold">, 1}});
}

// A new sprite is at rest where its creation put it.
void MovableSpriteCreate(const Code& code) {
    code.EventInherited();
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    code.Set(Var<"target_x">, x);
    code.Set(Var<"target_y">, y);
    code.Set(Var<"old_target_x">, x);
    code.Set(Var<"old_target_y">, y);
    code.Set(Var<"localpos">, 1);
    code.Set(Var<"localspeed">, 0);
}

void MovableSpriteStep(const Code& code) {
    code.EventInherited();
    // The inherited pass ends an element marked for destruction.
    if (!code.Call<"instance_exists">(code.Get(BuiltinVar<"id">)).Truth()) return;
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    const double targetX = code.Get(Var<"target_x">).Real(), targetY = code.Get(Var<"target_y">).Real();
    if (Less(code.Call<"point_distance">(x, y, targetX, targetY).Real(), code.Get(Var<"threshold">).Real())) {
        code.Set(BuiltinVar<"x">, targetX);
        code.Set(BuiltinVar<"y">, targetY);
        return;
    }
    const double eased = GlideStep(code);
    const double fromX = code.Get(Var<"old_target_x">).Real(), fromY = code.Get(Var<"old_target_y">).Real();
    code.Set(BuiltinVar<"x">, fromX + (targetX - fromX) * eased);
    code.Set(BuiltinVar<"y">, fromY + (targetY - fromY) * eased);
}

GAME_OBJECT(obj_GUI_movable_sprite, GAME_HANDLER(PreCreate_0, MovableSpritePreCreate),
            GAME_HANDLER(Create_0, MovableSpriteCreate), GAME_HANDLER(Other_24, MovableSpriteStep));

}  // namespace
