// The options screen's way back to the main menu: a button at the left edge that slides out while
// it has the focus and returns to the main menu with its Options button selected.
#include "gui/GuiTree.h"
#include "gui/MenuButtons.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kAnchoredText = 241;
constexpr int kSpriteActive = 1382, kSpriteIdle = 461;
constexpr int kBigFont = 1, kRightMiddle = 5;

void BackCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"x_start">, code.Get(BuiltinVar<"x">));
    code.Set(Var<"timer_active">, 0);
    code.Set(Var<"timer_max">, 20);
    code.Set(Var<"tween">, 0);
    code.Set(Var<"shoot_out_distance">, 20);
    code.Set(Var<"text">, code.CallScript<"scr_GUI_create">(
                              kAnchoredText, "Text", -27, -1 + code.CallScript<"scr_get_font_y_offset">().Real(),
                              code.Call<"string_upper">(code.CallScript<"str">("ui.menu.back")), kRightMiddle,
                              code.Call<"make_colour_rgb">(255, 255, 255), code.CallScript<"scr_get_font">(kBigFont)));
}

void BackGained(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, kSpriteActive);
    PlayMenuClick(code);
}

void BackLost(const Code& code) { code.Set(BuiltinVar<"sprite_index">, kSpriteIdle); }

void BackPress(const Code& code) {
    code.EventInherited();
    code.SetOn(code.CallScript<"scr_GUI_get">("|/Screen_Main/Main_Menu"), Var<"start_state">, "Button_Options");
    code.CallScript<"scr_GUI_schedule">("|");
    PlayMenuClick(code);
}

// Slides out over timer_max steps while focused, easing off as it goes, and back the same way.
void BackPass14(const Code& code) {
    code.EventInherited();
    const double end = code.Get(Var<"active">).Truth() ? code.Get(Var<"timer_max">).Real() : 0;
    code.Set(Var<"timer_active">, code.CallScript<"Approach">(code.Get(Var<"timer_active">), end, 1));
    code.Set(Var<"tween">, code.CallScript<"tween_quadratic_out_output_01">(code.Get(Var<"timer_active">), 0, code.Get(Var<"timer_max">)));
    code.Set(BuiltinVar<"x">, code.Get(Var<"x_start">).Real() + code.Get(Var<"tween">).Real() * code.Get(Var<"shoot_out_distance">).Real());
}

GAME_OBJECT(obj_button_options_back, GAME_HANDLER(Create_0, BackCreate), GAME_HANDLER(Other_10, BackGained),
            GAME_HANDLER(Other_11, BackLost), GAME_HANDLER(Other_12, BackPress), GAME_HANDLER(Other_24, BackPass14));

}  // namespace
