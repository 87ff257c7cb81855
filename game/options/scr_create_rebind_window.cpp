// Opens the rebind window for the calling key-mapping row: a child of the options screen, drawn
// over all of it, that takes the focus from the row and raises the rebinding flag.
#include "gui/GuiTree.h"

namespace {

using namespace game;

constexpr int kRebindWindow = 1413;  // obj_optionmenu_rebind_window

Value scr_create_rebind_window(const Script& s) {
    const Value row = s.Get(BuiltinVar<"id">);
    const Value description = s.Get(Var<"description_name">), action = s.Get(Var<"action_name">);
    const Value type = s.Get(Var<"controller_type_name">);
    s.With(s.CallScript<"scr_GUI_get">("|/Screen_Options"), [&](const Code& screen) {
        screen.CallScript<"scr_GUI_create">(kRebindWindow, "Rebind_Window", 0, 0, description, action, type, row);
        screen.CallScript<"scr_GUI_schedule">("|/Screen_Options/Rebind_Window");
        screen.Set(Global<"rebind_screen">, true);
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_rebind_window, GAME_FUNCTION(scr_create_rebind_window));

}  // namespace
