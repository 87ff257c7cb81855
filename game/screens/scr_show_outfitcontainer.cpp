// Opens the outfit panel in the pause screen with the unlocks as they stand now.
#include "gui/GuiTree.h"
#include "screens/PauseScreen.h"

namespace {

using namespace game;
using namespace game::pause_screen;

Value scr_show_outfitcontainer(const Script& s) {
    ForEachPauseScreen(s, gui::kGuiMenu, [](const Code& root, const Value& screen) {
        SelectPanel(root, screen, 2);
        root.CallScript<"scr_recreate_skin_lists">();
        root.CallScript<"scr_GUI_schedule">(kPanelPaths[2]);
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_show_outfitcontainer, GAME_FUNCTION(scr_show_outfitcontainer));

}  // namespace
