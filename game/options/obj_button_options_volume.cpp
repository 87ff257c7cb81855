// The older panel's volume control: while it has the focus, left and right move the linked bar's
// slider a tenth toward its ends, never past them, each with a click.
#include "options/OlderPanel.h"

namespace {

using namespace game;
using namespace game::options;

using Look = PanelControlLook<32, 26>;

constexpr double kStep = 0.1;

void VolumeCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"sbar">, gui::kNoone);
}

void VolumeActiveStep(const Code& code) {
    code.EventInherited();
    for (const auto& [action, towards] : {std::pair{kActionLeft, 0.0}, {kActionRight, 1.0}}) {
        if (!code.CallScript<"scr_action_check_pressed">(action).Truth()) continue;
        // Copied by name: clang 14 cannot capture a structured binding itself.
        WithLink(code, Var<"sbar">, [towards = towards](const Code& bar) {
            WithLink(bar, Var<"slider">, [towards](const Code& slider) {
                slider.Set(Var<"value">, slider.CallScript<"Approach">(slider.Get(Var<"value">), towards, kStep));
                slider.Call<"event_user">(2);
                gui::PlayMenuClick(slider);
            });
        });
    }
}

GAME_OBJECT(obj_button_options_volume, GAME_HANDLER(Create_0, VolumeCreate), PANEL_CONTROL_LOOK_HANDLERS(Look),
            GAME_HANDLER(Other_22, VolumeActiveStep));

}  // namespace
