// The older panel's fullscreen switch: pressed, it flips the window between windowed and
// fullscreen, applies the window scale at once (in fullscreen the one the display's height gives)
// and shows the new mode on the linked toggle picture. Half a second later, once the window has
// settled in its new mode, an alarm applies the scale again.
#include "options/OlderPanel.h"

namespace {

using namespace game;
using namespace game::options;

using Look = PanelControlLook<89, 627>;

constexpr int kAfterWindowed = 5, kAfterFullscreen = 6, kSettleSteps = 30;
constexpr int kToggleWindowed = 207, kToggleFullscreen = 136;

void FullscreenCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"toggle_button">, gui::kNoone);
}

void ApplyScale(const Code& code) { code.CallScript<"scr_change_setting_scale">(code.Get(Global<"scale">)); }

void ApplyFullscreenScale(const Code& code) {
    code.Set(Global<"scale">, code.CallScript<"scr_get_fullscreen_scale">());
    ApplyScale(code);
}

void FullscreenPressed(const Code& code) {
    code.EventInherited();
    const bool fullscreen = code.Call<"window_get_fullscreen">().Truth();
    code.Call<"window_set_fullscreen">(!fullscreen);
    code.Call<"alarm_set">(fullscreen ? kAfterWindowed : kAfterFullscreen, kSettleSteps);
    if (fullscreen) {
        ApplyScale(code);
    } else {
        ApplyFullscreenScale(code);
    }
    const int toggle = fullscreen ? kToggleWindowed : kToggleFullscreen;
    WithLink(code, Var<"toggle_button">, [toggle](const Code& picture) { picture.Set(BuiltinVar<"sprite_index">, toggle); });
}

GAME_OBJECT(obj_button_options_fullscreen, GAME_HANDLER(Create_0, FullscreenCreate), PANEL_CONTROL_LOOK_HANDLERS(Look),
            GAME_HANDLER(Other_12, FullscreenPressed), GAME_HANDLER(Alarm_5, ApplyScale),
            GAME_HANDLER(Alarm_6, ApplyFullscreenScale));

}  // namespace
