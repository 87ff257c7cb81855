// The overlay screen's panel: the user's name and whether the service's overlay is enabled and
// open, asked afresh every frame.
#include "demo/ReadOut.h"

namespace {

using namespace game;

constexpr int kTextFont = 17;

const demo::ReadOutLine kLines[] = {
    {"steam_get_persona_name: ", &Function<"steam_get_persona_name">},
    {"steam_is_overlay_enabled: ", &Function<"steam_is_overlay_enabled">},
    {"steam_is_overlay_activated: ", &Function<"steam_is_overlay_activated">},
};

void OverlayInfoDraw(const Code& code) {
    code.Call<"draw_set_font">(kTextFont);
    code.Call<"draw_set_valign">(0);
    code.Call<"draw_set_halign">(0);
    demo::DrawReadOut(code, kLines);
}

GAME_OBJECT(Obj_Steam_OverlayInfo, GAME_HANDLER(Draw_0, OverlayInfoDraw));

}  // namespace
