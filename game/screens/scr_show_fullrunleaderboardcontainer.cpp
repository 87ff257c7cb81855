// Opens the full-run board in the pause screen, standing against the right edge from the start.
#include "gui/GuiTree.h"
#include "screens/PauseScreen.h"

namespace {

using namespace game;
using namespace game::pause_screen;

// The board is placed by hand here: one x from OpenBoardX goes to both its position and its
// target.
Value scr_show_fullrunleaderboardcontainer(const Script& s) {
    ForEachPauseScreen(s, gui::kGuiMenu, [](const Code& root, const Value& screen) {
        SelectPanel(root, screen, 3);
        root.With(screen, [](const Code& on) {
            // The flag is set before the load script runs, and both run in the screen's own scope.
            on.Set(Var<"leaderboards_active">, true);
            on.CallScript<"scr_load_global_leaderboards">("Any%", "Any%");
        });
        const Value board = root.CallScript<"scr_GUI_get">(kPanelPaths[3]);
        const double x = OpenBoardX(root);
        root.With(board, [x](const Code& on) { on.Set(BuiltinVar<"x">, x); });
        // With the target equal to the x just set, no distance is left to slide.
        root.SetOn(board, Var<"target_x">, x);
        root.CallScript<"scr_GUI_schedule">(kPanelPaths[3]);
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_show_fullrunleaderboardcontainer, GAME_FUNCTION(scr_show_fullrunleaderboardcontainer));

}  // namespace
