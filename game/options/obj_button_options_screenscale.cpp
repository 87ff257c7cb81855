// The older panel's window-scale control: while it has the focus, left steps the scale down and
// right steps it up, each with a click; both in one step go down, then up.
#include "options/OlderPanel.h"

namespace {

using namespace game;
using namespace game::options;

using Look = PanelControlLook<373, 448>;

void ScreenScaleCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"stext2">, gui::kNoone);
}

void ScreenScaleActiveStep(const Code& code) {
    code.EventInherited();
    for (const auto& [action, towards] : {std::pair{kActionLeft, kLeastScale}, {kActionRight, kMostScale}}) {
        if (!code.CallScript<"scr_action_check_pressed">(action).Truth()) continue;
        // Copied by name: clang 14 cannot capture a structured binding itself.
        WithLink(code, Var<"stext2">, [towards = towards](const Code& picture) {
            StepScale(picture, towards);
            gui::PlayMenuClick(picture);
        });
    }
}

GAME_OBJECT(obj_button_options_screenscale, GAME_HANDLER(Create_0, ScreenScaleCreate), PANEL_CONTROL_LOOK_HANDLERS(Look),
            GAME_HANDLER(Other_22, ScreenScaleActiveStep));

}  // namespace
