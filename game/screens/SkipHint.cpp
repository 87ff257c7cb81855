#include "screens/SkipHint.h"

#include <string>

namespace game {

namespace {

constexpr int kConfirm = 9;
constexpr int kRight = 2, kBottom = 2;

}  // namespace

void SkipHint_Draw(const Code& code) {
    const std::string key = code.CallScript<"scr_get_action_to_string">(kConfirm, false).Text();
    code.Call<"gpu_push_state">();
    code.Call<"draw_set_halign">(kRight);
    code.Call<"draw_set_valign">(kBottom);
    code.Call<"draw_text">(630, 350, "Press " + key + " to skip");
    code.Call<"gpu_pop_state">();
}

}  // namespace game
