// The window-scale row: a short choice row that shows the stored scale whoever changed it, and
// locks itself and its arrows while the game is not windowed.
#include "gui/GuiTree.h"
#include "options/OptionRow.h"

namespace {

using namespace game;
using namespace game::options;

constexpr int kDisplayModeSetting = 0, kScaleSetting = 1;
constexpr int kWindowed = 1;

void FireOnRowAndArrows(const Code& code, int event) {
    code.Call<"event_user">(event);
    gui::FireUserEvent(code, code.Get(Var<"button_left">), event);
    gui::FireUserEvent(code, code.Get(Var<"button_right">), event);
}

// A change of the stored scale is shown and stored once more; the lock follows only changes of
// the display mode.
void WindowScaleStep(const Code& code) {
    code.EventInherited();
    if (!code.Call<"instance_exists">(code.Get(BuiltinVar<"id">)).Truth()) return;
    const double stored = code.CallScript<"scr_get_setting">(kScaleSetting).Real() - 1;
    if (!Equal(code.Get(Var<"options_index">), Value(stored))) {
        code.Set(Var<"options_index">, stored);
        code.Call<"event_user">(kRefresh);
    }
    const bool windowed = Equal(code.CallScript<"scr_get_setting">(kDisplayModeSetting), Value(kWindowed));
    const bool enabled = code.Get(Var<"enabled">).Truth();
    if (!windowed && enabled) {
        FireOnRowAndArrows(code, kDisable);
    } else if (windowed && !enabled) {
        FireOnRowAndArrows(code, kEnable);
    }
}

GAME_OBJECT(obj_optionmenu_choose_short_window_scale, GAME_HANDLER(Other_24, WindowScaleStep));

}  // namespace
