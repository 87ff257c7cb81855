// The old main screen's level select: while it holds the focus, the back action puts it out of view
// and brings the main menu back, and its level name stays empty.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kMenuBack = 8;
constexpr double kOutOfView = -10000;

void SetPosition(const Code& code, const Value& element, double x, double y) {
    code.With(element, [x, y](const Code& on) {
        on.Set(BuiltinVar<"x">, x);
        on.Set(BuiltinVar<"y">, y);
    });
}

// A name that the tree does not hold is reported by the lookup and then left alone.
void LevelSelectActiveStep(const Code& code) {
    code.EventInherited();
    if (code.CallScript<"scr_action_check_pressed">(kMenuBack).Truth()) {
        SetPosition(code, code.Get(BuiltinVar<"id">), kOutOfView, kOutOfView);
        const Value menu = code.CallScript<"scr_GUI_get">("|/Main_Menu");
        if (!IsNoone(menu)) SetPosition(code, menu, 0, 0);
        code.CallScript<"scr_GUI_schedule">("|/Main_Menu");
    }
    const Value name = code.CallScript<"scr_GUI_get">("Text_Levelname");
    if (!IsNoone(name)) code.SetOn(name, Var<"text">, "");
}

GAME_OBJECT(obj_scrollcontainer_level_select, GAME_HANDLER(Other_22, LevelSelectActiveStep));

}  // namespace
