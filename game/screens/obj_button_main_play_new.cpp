// Start: the main menu glides away, the logo fades, the foreground art sinks and fades, and the
// save-file list takes the focus half a second later on its first slot.
#include "gui/MenuButtons.h"
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

constexpr int kListDelay = 30;

void PlayPreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.start"); }

void PlayPress(const Code& code) {
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    gui::PlayMenuClick(code, gain);
    code.SetOn(Panel(code, "|/Main_Menu"), Var<"target_x">, 1000);
    code.CallScript<"scr_GUI_deactivate">("|/Main_Menu");
    code.SetOn(Panel(code, "|/Game_Info"), Var<"target_alpha">, 0);
    code.CallScript<"scr_GUI_deactivate">("|/Game_Info");
    const Value list = Panel(code, "|/Savefiles");
    code.SetOn(list, Var<"target_alpha">, 1);
    code.SetOn(list, Var<"start_state">, "Save_File_1");
    code.CallScript<"scr_GUI_schedule_delayed">("|/Savefiles", kListDelay);
    code.CallScript<"scr_GUI_movable_sprite_set_target">("|/Art_FG", 0, 50);
    code.SetOn(Panel(code, "|/Art_FG"), Var<"up">, false);
}

GAME_OBJECT(obj_button_main_play_new, GAME_HANDLER(PreCreate_0, PlayPreCreate), GAME_HANDLER(Other_12, PlayPress));

}  // namespace
