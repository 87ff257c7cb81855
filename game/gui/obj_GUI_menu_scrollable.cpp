// A scrollable panel of a menu that follows the focus: while a child inside it has the focus, the
// window scrolls smoothly until that child is in view.
#include "common/VariableDefaults.h"
#include "gui/MenuScrolling.h"

namespace {

using namespace game;
using namespace game::gui;

void MenuScrollablePreCreate(const Code& code) {
    DeclareDefaults(code, {});
    MenuScrollableDefaults(code);
}

void MenuScrollableCreate(const Code& code) {
    code.EventInherited();
    MenuScrollableTargets(code);
}

void MenuScrollablePass15(const Code& code) {
    KeepFocusInView(code);
    EaseScroll(code);
    code.EventInherited();
}

GAME_OBJECT(obj_GUI_menu_scrollable, GAME_HANDLER(PreCreate_0, MenuScrollablePreCreate),
            GAME_HANDLER(Create_0, MenuScrollableCreate), GAME_HANDLER(Other_25, MenuScrollablePass15));

}  // namespace
