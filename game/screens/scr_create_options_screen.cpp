// Builds the options screen afresh beside the main screen, so it opens on its first entry.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kScreenOptions = 1051;  // obj_screen_options

Value scr_create_options_screen(const Script& s) {
    s.With(Value(kGuiMenu), [&](const Code& root) {
        const Value old = ChildNamed(root, root.Get(BuiltinVar<"id">), "Screen_Options");
        if (!IsNoone(old)) root.Call<"instance_destroy">(old);
        root.CallScript<"scr_GUI_create">(kScreenOptions, "Screen_Options");
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_options_screen, GAME_FUNCTION(scr_create_options_screen));

}  // namespace
