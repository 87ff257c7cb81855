// A save slot in the slot list: pressing it opens the slot's file menu, or the new-game menu for an
// empty slot; in copy mode it takes a copy of the current slot instead.
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

// The mode that decides what a press does lives on the |/Savefiles panel, not on the slot, so the
// slots that share the panel act alike. In mode 0 a press stores this slot's save_number in
// savefile_current and hands the focus to a file menu. In mode 1, set by the copy button,
// savefile_current still names the source, and the press ends by putting the mode back to 0.
constexpr int kSlotIdle = 1053, kSlotHighlight = 1054;
constexpr int kChoosing = 0, kCopying = 1;
constexpr int kRefreshSummaries = 0;
constexpr int kOpenOffset = 40;

void SlotCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"save_number">, "");
    code.Set(Var<"sprite_inactive">, kSlotIdle);
    code.Set(Var<"sprite_active">, kSlotHighlight);
}

void SlotGained(const Code& code) { code.Set(BuiltinVar<"sprite_index">, code.Get(Var<"sprite_active">)); }
void SlotLost(const Code& code) { code.Set(BuiltinVar<"sprite_index">, code.Get(Var<"sprite_inactive">)); }

void OpenMenu(const Code& code, const char* path) {
    code.Set(Global<"savefile_current">, code.Get(Var<"save_number">));
    code.SetOn(Panel(code, path), Var<"target_alpha">, 1);
    code.CallScript<"scr_GUI_schedule">(path);
}

void SlotPress(const Code& code) {
    code.EventInherited();
    const Value list = Panel(code, "|/Savefiles");
    const Value mode = code.GetOn(list, Var<"mode">);
    if (Equal(mode, Value(kChoosing))) {
        code.SetOn(list, Var<"target_y">, kOpenOffset);
        code.SetOn(list, Var<"start_state">, code.Get(Var<"_name">));
        // A slot counts as used once its file exists: a save_number of "2" looks for "2.sav".
        const bool used = code.Call<"file_exists">(code.Get(Var<"save_number">).Text() + ".sav").Truth();
        OpenMenu(code, used ? "|/File_Select" : "|/File_Select_Newgame");
    } else if (Equal(mode, Value(kCopying))) {
        // The order carries the copy: the source is loaded while savefile_current still names it,
        // and the global moves to this slot before the save, which is given no slot of its own.
        code.CallScript<"scr_load_savefile">(code.Get(Global<"savefile_current">));
        code.Set(Global<"savefile_current">, code.Get(Var<"save_number">));
        code.CallScript<"scr_save_savefile">();
        code.SetOn(Panel(code, "|/File_Select"), Var<"target_alpha">, 0);
        code.SetOn(list, Var<"target_y">, 0);
        code.SetOn(list, Var<"start_state">, code.Get(Var<"_name">));
        code.SetOn(list, Var<"mode">, kChoosing);
        code.With(list, [](const Code& slots) { slots.Call<"event_user">(kRefreshSummaries); });
    }
}

GAME_OBJECT(obj_button_file, GAME_HANDLER(Create_0, SlotCreate), GAME_HANDLER(Other_10, SlotGained), GAME_HANDLER(Other_11, SlotLost),
            GAME_HANDLER(Other_12, SlotPress));

}  // namespace
