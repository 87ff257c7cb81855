// The list of save slots: the slot buttons and a summary panel of each slot's time, deaths and
// progress, refreshed whenever the list takes the focus; a slot whose file could not be read is
// named in a message over the list. "menu_back" returns to the main menu, or in copy mode to the
// file menu; the summaries fade exactly with the list.
#include "gui/GuiTree.h"
#include "gui/SaveFilePanels.h"

#include <string>

namespace {

using namespace game;
using namespace game::gui;

constexpr int kSlots = 3;
constexpr int kTotalTime = 2, kTotalDeaths = 3;
constexpr int kDelayToMainMenu = 30;
constexpr int kDialogMessage = 1141;  // obj_GUI_dialog_message

void SavefilesCreate(const Code& code) {
    SaveFilePanelCreate(code);
    code.Set(Var<"lerpspeed">, 0.15);
    code.Set(Var<"list_savefiles">, code.Call<"ds_list_create">());
    code.Set(Var<"mode">, 0);
}

// A slot whose file the loader set aside as damaged shows as empty, like a slot without a file.
// Whether this load set it aside.
bool ShowSummary(const Code& button, const std::string& n) {
    const char* const kTexts[] = {"/Text_Stats_1", "/Text_Stats_2", "/Text_Stats_3"};
    const std::string file = n + ".sav";
    Value texts[] = {"", "", ""};
    bool setAside = false;
    if (button.Call<"file_exists">(file).Truth()) {
        button.CallScript<"scr_load_savefile">(n);
        setAside = !button.Call<"file_exists">(file).Truth();
        if (!setAside) {
            const Value save = button.Get(Global<"savefile">);
            texts[0] = button.CallScript<"str">("ui.menu.time", Value()).Text() + ": " +
                       button.CallScript<"scr_ticks_to_timer">(save.At(kTotalTime)).Text();
            texts[1] = button.CallScript<"str">("ui.menu.deaths", Value()).Text() + ": " +
                       button.Call<"string">(save.At(kTotalDeaths)).Text();
            texts[2] = button.CallScript<"scr_get_last_unlocked_normal_level_all_worlds_string">();
        }
    }
    for (int k = 0; k < 3; ++k) SetOnFound(button, ("Container_Texts_" + n + kTexts[k]).c_str(), Var<"text">, texts[k]);
    return setAside;
}

// The player learns once, over the list, which slots lost their files: the file is gone from then
// on, so the next visit shows the slots as plainly empty.
void TellSetAside(const Code& code, const std::string& slots, int count) {
    const Value arguments = code.Call<"@@NewObject@@">("slots", slots, "count", count);
    const Value text = code.CallScript<"str">("ui.menu.save_unreadable", arguments);
    code.CallScript<"scr_GUI_dialog">(kDialogMessage, "Dialog_Save_Unreadable", text);
}

void SavefilesGained(const Code& code) {
    code.EventInherited();
    const Value list = code.Get(Var<"list_savefiles">);
    std::string setAside;
    int count = 0;
    for (int i = 0; Less(i, code.Call<"ds_list_size">(list).Real()); ++i) {
        const std::string n = std::to_string(i + 1);
        code.With(code.Call<"ds_list_find_value">(list, i), [&](const Code& button) {
            if (!ShowSummary(button, n)) return;
            setAside += (count++ == 0 ? "" : ", ") + n;
        });
    }
    if (count > 0) TellSetAside(code, setAside, count);
}

void BackToMainMenu(const Code& code) {
    code.CallScript<"scr_GUI_movable_sprite_set_target">("|/Art_FG", 0, -46);
    SetOnFound(code, "|/Art_FG", Var<"up">, true);
    code.Set(Var<"target_alpha">, 0);
    code.CallScript<"scr_GUI_deactivate">("");
    SetOnFound(code, "|/Game_Info", Var<"target_alpha">, 1);
    SetOnFound(code, "|/Main_Menu", Var<"target_x">, 0);
    SetOnFound(code, "|/Main_Menu", Var<"start_state">, "Button_Play");
    code.CallScript<"scr_GUI_schedule_delayed">("|/Main_Menu", kDelayToMainMenu);
}

void SavefilesActiveStep(const Code& code) {
    code.EventInherited();
    if (!code.CallScript<"scr_action_check_pressed">(kMenuBack).Truth()) return;
    const Value mode = code.Get(Var<"mode">);
    if (Equal(mode, Value(0))) {
        BackToMainMenu(code);
    } else if (Equal(mode, Value(1))) {
        code.CallScript<"scr_GUI_schedule">("|/File_Select");
        code.Set(Var<"mode">, 0);
    }
}

void SavefilesPass14(const Code& code) {
    const Value self = code.Get(BuiltinVar<"id">);
    code.EventInherited();
    if (!code.Call<"instance_exists">(self).Truth()) return;
    const Value alpha = code.Get(Var<"alpha">);
    for (int n = 1; n <= kSlots; ++n) {
        const std::string path = "|/Savefiles/Container_Texts_" + std::to_string(n);
        SetOnFound(code, path.c_str(), Var<"target_alpha">, alpha);
        SetOnFound(code, path.c_str(), Var<"alpha">, alpha);
    }
}

void SavefilesCleanUp(const Code& code) {
    const Value list = code.Get(Var<"list_savefiles">);
    code.EventInherited();
    code.Call<"ds_list_destroy">(list);
}

GAME_OBJECT(obj_scrollcontainer_savefiles, GAME_HANDLER(PreCreate_0, SaveFilePanelPreCreate),
            GAME_HANDLER(Create_0, SavefilesCreate), GAME_HANDLER(Other_10, SavefilesGained),
            GAME_HANDLER(Other_22, SavefilesActiveStep), GAME_HANDLER(Other_24, SavefilesPass14),
            GAME_HANDLER(CleanUp_0, SavefilesCleanUp));

}  // namespace
