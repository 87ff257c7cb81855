// The demo screens' button: a label in the button font, centred on it, whose sprite frame shows
// whether it is locked, under the pointer or being pressed. The demo buttons derive from it and
// add their own mouse events; being locked changes only the look.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kButtonFont = 14;
constexpr int kFrameIdle = 0, kFrameHover = 1, kFrameLocked = 2;
constexpr int kLeftButton = 1;

void ButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"font">, kButtonFont);
    code.Set(Var<"locked">, false);
    code.Set(Var<"halign">, 1);
    code.Set(Var<"valign">, 1);
}

// The pointer on the bounding box's edge counts as over the button; the press shows the idle frame
// for the one step in which the left button goes down.
void ButtonStep(const Code& code) {
    if (code.Get(Var<"locked">).Truth()) {
        code.Set(BuiltinVar<"image_index">, kFrameLocked);
        return;
    }
    const bool over = code.Call<"point_in_rectangle">(code.Get(BuiltinVar<"mouse_x">), code.Get(BuiltinVar<"mouse_y">),
                                                      code.Get(BuiltinVar<"bbox_left">), code.Get(BuiltinVar<"bbox_top">),
                                                      code.Get(BuiltinVar<"bbox_right">),
                                                      code.Get(BuiltinVar<"bbox_bottom">))
                          .Truth();
    const bool pressed = over && code.Call<"mouse_check_button_pressed">(kLeftButton).Truth();
    code.Set(BuiltinVar<"image_index">, over && !pressed ? kFrameHover : kFrameIdle);
}

GAME_OBJECT(Obj_Tavi_button, GAME_HANDLER(Create_0, ButtonCreate), GAME_HANDLER(Step_0, ButtonStep));

}  // namespace
