// Keeps the system mouse inside the window's client area while a borderless or fullscreen mode is
// chosen and the window has the focus, and frees it otherwise. The rectangle is read anew each
// step, so a moved or resized window is followed from the next one.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_mouse_lock(const Script& s) {
    if (s.Get(Global<"mouse_lock">).Truth() && s.Call<"window_has_focus">().Truth()) {
        const Value x = s.Call<"window_get_x">();
        const Value y = s.Call<"window_get_y">();
        const Value width = s.Call<"window_get_width">();
        const Value height = s.Call<"window_get_height">();
        s.Call<"display_mouse_lock">(x, y, width, height);
    } else {
        s.Call<"display_mouse_unlock">();
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_mouse_lock, GAME_FUNCTION(scr_handle_mouse_lock));

}  // namespace
