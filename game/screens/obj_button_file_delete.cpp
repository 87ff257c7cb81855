// Delete: only a hold of more than a second deletes, so one press cannot lose a save. Confirm and a
// click on the button count apart, so holding both fills the bar twice as fast.
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

// A counter named hold drives this button: each run of the step handler raises or clears it, and
// the draw shows it as a share of hold_duration. Once it passes that limit, the slot in
// savefile_current is deleted, the file menu is faded out and the slot list gets the focus back.
constexpr int kMenuConfirm = 9;
constexpr int kLeftButton = 1;
constexpr int kHoldBar = 1061;
constexpr double kBarOffset = 25, kBarHeight = 10;

void DeletePreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.delete"); }

void DeleteCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"hold">, 0);
    code.Set(Var<"hold_duration">, 60);
}

bool MouseHeld(const Code& code) {
    // The mouse counts only with mouse controls on, no rebind screen open and the pointer over
    // this very instance, measured in the GUI's mouse coordinates.
    return !code.Get(Global<"rebind_screen">).Truth() && code.Get(Global<"mouse_controls">).Truth() &&
           code.Call<"mouse_check_button">(kLeftButton).Truth() &&
           code.Call<"position_meeting">(code.Get(Var<"gui_mouse_x">), code.Get(Var<"gui_mouse_y">), code.Get(BuiltinVar<"id">)).Truth();
}

void DeleteActiveStep(const Code& code) {
    code.EventInherited();
    // The inherited step may have destroyed this button, in which case nothing more may be done
    // with it.
    if (!code.Call<"instance_exists">(code.Get(BuiltinVar<"id">)).Truth()) return;
    const bool confirm = !code.Get(Var<"prevent_menu_confirm_click">).Truth() && code.CallScript<"scr_action_check">(kMenuConfirm).Truth();
    const bool mouse = MouseHeld(code);
    // One step without either input drops the count to 0, so separate short presses never add up.
    code.Set(Var<"hold">, confirm || mouse ? code.Get(Var<"hold">).Real() + int(confirm) + int(mouse) : 0.0);
    // The limit itself is not enough: with 60, one input deletes on the 61st step, and both
    // together on the 31st, when the count reaches 62.
    if (!Greater(code.Get(Var<"hold">).Real(), code.Get(Var<"hold_duration">).Real())) return;
    code.Set(Var<"hold">, 0);
    code.CallScript<"scr_delete_savefile">(code.Get(Global<"savefile_current">));
    code.SetOn(Panel(code, "|/File_Select"), Var<"target_alpha">, 0);
    code.SetOn(Panel(code, "|/Savefiles"), Var<"target_y">, 0);
    code.CallScript<"scr_GUI_schedule">("|/Savefiles");
}

void DeleteDraw(const Code& code) {
    code.EventInherited();
    // A hold of 30 out of 60 on a button 100 wide gives a bar scale of 50.
    const double width = code.Get(Var<"hold">).Real() / code.Get(Var<"hold_duration">).Real() * code.Get(BuiltinVar<"sprite_width">).Real();
    code.Call<"draw_sprite_ext">(kHoldBar, 0, code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">).Real() + kBarOffset, width, kBarHeight, 0,
                                 16777215, code.Get(BuiltinVar<"image_alpha">));
}

GAME_OBJECT(obj_button_file_delete, GAME_HANDLER(PreCreate_0, DeletePreCreate), GAME_HANDLER(Create_0, DeleteCreate),
            GAME_HANDLER(Other_10, ShowSprite<kSmallButtonHighlight>), GAME_HANDLER(Other_11, ShowSprite<kSmallButtonIdle>),
            GAME_HANDLER(Other_22, DeleteActiveStep), GAME_HANDLER(Other_15, DeleteDraw));

}  // namespace
