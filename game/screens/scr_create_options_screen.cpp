// Builds the options screen afresh under the main-menu root, so that every opening starts on its
// first tab.
#include "gui/GuiTree.h"

namespace {

using namespace game;

constexpr int kMainMenuRoot = 340;    // obj_menu_mainmenu
constexpr int kScreenOptions = 1051;  // obj_screen_options

Value scr_create_options_screen(const Script& s) {
    s.With(Value(kMainMenuRoot), [&](const Code& root) {
        root.CallScript<"scr_GUI_destroy">("Screen_Options");
        root.CallScript<"scr_GUI_create">(kScreenOptions, "Screen_Options");
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_options_screen, GAME_FUNCTION(scr_create_options_screen));

}  // namespace
