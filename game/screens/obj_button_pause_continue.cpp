// The pause menu's Continue: the menu's panel leaves the screen at once and the game runs on.
#include "gui/MenuButtons.h"

namespace {

using namespace game;

void ContinuePreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.continue"); }

void ContinuePress(const Code& code) {
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    gui::PlayMenuClick(code, gain);
    const Value panel = code.CallScript<"scr_GUI_get">("..");
    code.SetOn(panel, Var<"pos_x">, -10000);
    code.SetOn(panel, Var<"target_x">, -10000);
    code.CallScript<"scr_unpause_pausemenu">();
}

GAME_OBJECT(obj_button_pause_continue, GAME_HANDLER(PreCreate_0, ContinuePreCreate), GAME_HANDLER(Other_12, ContinuePress));

}  // namespace
