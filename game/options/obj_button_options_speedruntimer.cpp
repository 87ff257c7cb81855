// The older panel's speed-run timer switch: while it has the focus, left or right flips the timer
// on the linked on/off picture with a click; both in one step flip it once.
#include "options/OlderPanel.h"

namespace {

using namespace game;
using namespace game::options;

using Look = PanelControlLook<42, 652>;

void TimerSwitchCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"stext">, gui::kNoone);
}

void TimerSwitchActiveStep(const Code& code) {
    code.EventInherited();
    if (!code.CallScript<"scr_action_check_pressed">(kActionLeft).Truth() &&
        !code.CallScript<"scr_action_check_pressed">(kActionRight).Truth()) {
        return;
    }
    WithLink(code, Var<"stext">, [](const Code& picture) {
        FlipTimer(picture);
        gui::PlayMenuClick(picture);
    });
}

GAME_OBJECT(obj_button_options_speedruntimer, GAME_HANDLER(Create_0, TimerSwitchCreate), PANEL_CONTROL_LOOK_HANDLERS(Look),
            GAME_HANDLER(Other_22, TimerSwitchActiveStep));

}  // namespace
