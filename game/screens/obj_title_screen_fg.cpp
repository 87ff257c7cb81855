// The title's foreground art: it glides slowly, and fades out while the save-file list is in use
// and back in on the main menu, at an opacity of its own rather than its screen's.
#include "gui/GuiTree.h"

namespace {

using namespace game;

constexpr double kFadeStep = 0.05;

void ForegroundPreCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_speed">, 2);
}

void ForegroundCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"up">, true);
    code.Set(Var<"logo_alpha">, 1);
}

void ForegroundPass14(const Code& code) {
    code.EventInherited();
    if (!code.Call<"instance_exists">(code.Get(BuiltinVar<"id">)).Truth()) return;
    code.Set(Var<"logo_alpha">,
             code.CallScript<"Approach">(code.Get(Var<"logo_alpha">), code.Get(Var<"up">).Truth() ? 1 : 0, kFadeStep));
}

void ForegroundDraw(const Code& code) {
    code.Call<"draw_sprite_ext">(code.Get(BuiltinVar<"sprite_index">), code.Get(BuiltinVar<"image_index">), code.Get(BuiltinVar<"x">),
                                 code.Get(BuiltinVar<"y">), code.Get(BuiltinVar<"image_xscale">), code.Get(BuiltinVar<"image_yscale">),
                                 code.Get(BuiltinVar<"image_angle">), 16777215, code.Get(Var<"logo_alpha">));
}

GAME_OBJECT(obj_title_screen_fg, GAME_HANDLER(PreCreate_0, ForegroundPreCreate), GAME_HANDLER(Create_0, ForegroundCreate),
            GAME_HANDLER(Other_24, ForegroundPass14), GAME_HANDLER(Other_15, ForegroundDraw));

}  // namespace
