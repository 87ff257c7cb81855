// Opens the pause menu's own panel on every menu root and ducks the music under it.
#include "gui/GuiTree.h"
#include "screens/PauseScreen.h"

namespace {

using namespace game;
using namespace game::pause_screen;

Value scr_show_pausecontainer(const Script& s) {
    ForEachPauseScreen(s, gui::kGuiMenu, [](const Code& root, const Value& screen) {
        SelectPanel(root, screen, 0);
        root.CallScript<"scr_GUI_schedule">(kPanelPaths[0]);
    });
    s.CallScript<"scr_set_audio_reduce">(1, 0.3, 0);
    return Value();
}

GAME_SCRIPT_ASSET(scr_show_pausecontainer, GAME_FUNCTION(scr_show_pausecontainer));

}  // namespace
