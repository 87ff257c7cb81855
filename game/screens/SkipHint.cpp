#include "screens/SkipHint.h"

#include <string>

namespace game {

namespace {

constexpr int kConfirm = 9;
constexpr int kRight = 2, kBottom = 2, kWhite = 16777215;

}  // namespace

void SkipHint_Draw(const Code& code) {
    const std::string key = code.CallScript<"scr_get_action_to_string">(kConfirm, false).Text();
    code.Call<"gpu_push_state">();
    code.Call<"draw_set_halign">(kRight);
    code.Call<"draw_set_valign">(kBottom);
    // White whatever colour the screens before left current: a fresh start left it near black,
    // unreadable over the intro's night.
    const Value colour = code.Call<"draw_get_colour">();
    code.Call<"draw_set_colour">(kWhite);
    code.Call<"draw_text">(630, 350, "Press " + key + " to skip");
    code.Call<"draw_set_colour">(colour);
    code.Call<"gpu_pop_state">();
}

}  // namespace game
