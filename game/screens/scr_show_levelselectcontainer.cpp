// Opens a world's level select in the pause screen, built anew, its selector on the first level
// without a glide.
#include "gui/GuiTree.h"
#include "screens/PauseScreen.h"

namespace {

using namespace game;
using namespace game::pause_screen;

Value scr_show_levelselectcontainer(const Script& s) {
    const Value world = s.Arg(0);
    ForEachPauseScreen(s, gui::kGuiMenu, [&](const Code& root, const Value& screen) {
        root.SetOn(screen, Var<"pause_menu_mode">, 1);
        root.SetOn(screen, Var<"skip_first_step">, true);
        // The level select has to be built before the lookups below, which search for its list and
        // first button by path.
        root.With(screen, [&](const Code& on) { on.CallScript<"scr_create_super_levelselect_container">(world); });
        root.CallScript<"scr_move_pausemenu_containers">(1);
        const Value list = root.CallScript<"scr_GUI_get">("|/Screen_Pause/Super_Levelselect/Levelselect");
        root.With(root.CallScript<"scr_GUI_get">("|/Screen_Pause/Super_Levelselect/Levelselect/Button_Level_1"),
                  [&](const Code& button) {
                      // The button's single offset is added to both coordinates, so a button at
                      // (100, 60) with offset 8 puts the selector at (108, 68).
                      const double offset = button.Get(Var<"offset">).Real();
                      const double x = button.Get(BuiltinVar<"x">).Real() + offset;
                      const double y = button.Get(BuiltinVar<"y">).Real() + offset;
                      // The selector instance is held by the list, not by the button, though this
                      // code runs in the button's scope.
                      const Value selector = button.GetOn(list, Var<"level_selector">);
                      button.With(selector, [x, y](const Code& on) {
                          on.Set(BuiltinVar<"x">, x);
                          on.Set(BuiltinVar<"y">, y);
                      });
                      // Moving the selector alone would leave its old target in place; giving the
                      // movable sprite the same point as its target keeps it still on the first
                      // level.
                      button.CallScript<"scr_GUI_movable_sprite_set_target">(
                          "|/Screen_Pause/Super_Levelselect/Levelselect/Level_Selector", x, y);
                  });
        root.CallScript<"scr_GUI_schedule">(kPanelPaths[1]);
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_show_levelselectcontainer, GAME_FUNCTION(scr_show_levelselectcontainer));

}  // namespace
