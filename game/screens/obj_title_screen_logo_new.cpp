// The title logo draws into the manager's high-resolution surface, which is laid over the whole GUI,
// so it shows above every element and is not clipped by its panel.
#include "gui/GuiTree.h"

namespace {

using namespace game;

void LogoDraw(const Code& code) {
    code.Call<"surface_set_target">(code.GetOn(code.Get(Global<"manager">), Var<"surf_high_res">));
    code.Call<"draw_self">();
    code.Call<"surface_reset_target">();
}

GAME_OBJECT(obj_title_screen_logo_new, GAME_HANDLER(Other_15, LogoDraw));

}  // namespace
