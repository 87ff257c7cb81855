// The camera tutorial's hint: for three seconds it floats above the player with the glyph of the
// camera action. Pressing the action removes it and records in the save slot that the player knows
// the button, so that it never shows again there; left alone it just goes.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kCameraAction = 6, kSlotPressedCamera = 15, kPlayer = 290;
constexpr int kPlayfieldView = 3;
constexpr double kLeftOfPlayer = 8;

void Create(const Code& code) {
    code.EventInherited();
    code.Set(Var<"y_offset">, -40);
    code.Set(Var<"timer">, 0);
    code.Set(Var<"timepoint_disappear">, 180);
    if (code.Call<"array_get">(code.Get(Global<"savefile">), kSlotPressedCamera).Truth()) code.Call<"instance_destroy">();
}

void Update(const Code& code) {
    if (code.CallScript<"scr_action_check_pressed">(kCameraAction).Truth()) {
        code.SetAt(Global<"savefile">, kSlotPressedCamera, true);
        code.Call<"instance_destroy">();
    }
    if (code.Call<"instance_exists">(kPlayer).Truth()) {
        const Value player(kPlayer);
        code.Set(BuiltinVar<"x">, code.GetOn(player, BuiltinVar<"x">).Real() - kLeftOfPlayer);
        code.Set(BuiltinVar<"y">, code.GetOn(player, BuiltinVar<"y">).Real() + code.Get(Var<"y_offset">).Real());
    }
    const double timer = code.Get(Var<"timer">).Real() + 1;
    code.Set(Var<"timer">, timer);
    if (timer > code.Get(Var<"timepoint_disappear">).Real()) code.Call<"instance_destroy">();
}

void Draw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    const Value glyph = code.CallScript<"scr_get_action_to_firstimage">(kCameraAction, code.Get(Global<"controller_type">));
    code.Call<"draw_sprite">(glyph, 0, code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">));
}

}  // namespace

GAME_OBJECT(obj_tutorial_cammode, GAME_HANDLER(Create_0, Create), GAME_HANDLER(Other_12, Update),
            GAME_HANDLER(Draw_0, Draw));
