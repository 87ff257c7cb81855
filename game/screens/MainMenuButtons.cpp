/*
 * Runs the menu's presses, each the parent's press and a click before its own action, and moves
 * from the main menu to the save-file list by setting targets on the panels and scheduling the
 * list.
 */
#include "screens/MainMenuButtons.h"

#include "gui/GuiTree.h"

namespace game::screens {

namespace {

constexpr int kListDelay = 30;

}  // namespace

void OpenSaveFileList(const Code& code) {
    const Value list = Panel(code, "|/Savefiles");
    if (gui::IsNoone(list)) return;
    code.SetOn(Panel(code, "|/Main_Menu"), Var<"target_x">, 1000);
    code.CallScript<"scr_GUI_deactivate">("|/Main_Menu");
    code.SetOn(Panel(code, "|/Game_Info"), Var<"target_alpha">, 0);
    code.CallScript<"scr_GUI_deactivate">("|/Game_Info");
    code.SetOn(list, Var<"target_alpha">, 1);
    // Set before the list is scheduled, so the first slot is already chosen when the delay runs
    // out.
    code.SetOn(list, Var<"start_state">, "Save_File_1");
    code.CallScript<"scr_GUI_schedule_delayed">("|/Savefiles", kListDelay);
    code.CallScript<"scr_GUI_movable_sprite_set_target">("|/Art_FG", 0, 50);
    code.SetOn(Panel(code, "|/Art_FG"), Var<"up">, false);
}

void StartPress(const Code& code) {
    // Read first, so a volume the parent's press changes does not alter this click.
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    gui::PlayMenuClick(code, gain);
    OpenSaveFileList(code);
}

void QuitPress(const Code& code) {
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    gui::PlayMenuClick(code, gain);
    code.Call<"game_end">();
}

void OldMenuButtonCreate(const Code& code, const char* key) {
    code.EventInherited();
    code.Set(Var<"text">, gui::TitleButtonLabel(code, key, code.Call<"make_colour_rgb">(193, 75, 255)));
}

}  // namespace game::screens
