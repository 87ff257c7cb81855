// A notice that recommends a gamepad, with the input that continues in the bottom-right corner.
// It draws in the font and colour that are current; the state push keeps its alignment its own.
#include "common/GameCode.h"

#include <string>

namespace {

using namespace game;

constexpr int kConfirm = 9;
constexpr int kCentre = 1, kRight = 2, kBottom = 2;

void DrawLine(const Code& code, int halign, int valign, double x, double y, const Value& text) {
    code.Call<"gpu_push_state">();
    code.Call<"draw_set_halign">(halign);
    code.Call<"draw_set_valign">(valign);
    code.Call<"draw_text">(x, y, text);
    code.Call<"gpu_pop_state">();
}

void NoticeDraw(const Code& code) {
    DrawLine(code, kCentre, kCentre, 320, 180, "Please use gamepad for the best experience!");
    const std::string key = code.CallScript<"scr_get_action_to_string">(kConfirm, false).Text();
    DrawLine(code, kRight, kBottom, 630, 350, "Press " + key + " to continue");
}

GAME_OBJECT(obj_play_with_gamepad, GAME_HANDLER(Draw_64, NoticeDraw));

}  // namespace
