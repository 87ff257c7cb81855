// Opens the outfit panel in the pause screen with the unlocks as they stand now: each chooser
// shows the names of what is unlocked and the choice worn now.
#include "gui/GuiTree.h"
#include "screens/PauseScreen.h"

namespace {

using namespace game;
using namespace game::pause_screen;

constexpr int kShowChoice = 8;
inline const char* const kChoosers[] = {"|/Screen_Pause/Outfitmenu/Skin", "|/Screen_Pause/Outfitmenu/Potion_Color"};

void Refill(const Code& chooser) {
    const Value texts = chooser.Get(Var<"list_text">);
    const Value options = chooser.Get(Var<"list_options">);
    chooser.Call<"ds_list_clear">(texts);
    for (int i = 0; Less(i, chooser.Call<"ds_list_size">(options).Real()); ++i) {
        chooser.Call<"ds_list_add">(texts, chooser.GetOn(chooser.Call<"ds_list_find_value">(options, i), Var<"name">));
    }
    chooser.Set(Var<"options_index">, chooser.CallScriptValue(chooser.Get(Var<"get_script">), {}));
    chooser.Set(Var<"options_max">, chooser.Call<"ds_list_size">(texts).Real() - 1);
    chooser.Call<"event_user">(kShowChoice);
}

Value scr_show_outfitcontainer(const Script& s) {
    ForEachPauseScreen(s, gui::kGuiMenu, [](const Code& root, const Value& screen) {
        SelectPanel(root, screen, 2);
        root.CallScript<"scr_recreate_skin_lists">();
        for (const char* path : kChoosers) root.With(gui::Find(root, path), Refill);
        root.CallScript<"scr_GUI_schedule">(kPanelPaths[2]);
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_show_outfitcontainer, GAME_FUNCTION(scr_show_outfitcontainer));

}  // namespace
