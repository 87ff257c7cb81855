// Shows the game's own pointer in menus and, with smart controls off, while keyboard and mouse are
// in use; hides it otherwise. The pointer sprite is written only when the choice changes.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kPointer = 277, kNoSprite = -4;

Value scr_handle_cursor_sprite(const Script& s) {
    const bool shown = s.Get(Global<"enable_cursor">).Truth();
    const bool menu = s.Get(Global<"menu_active">).Truth();
    const bool smart = s.Get(Global<"smart_controls">).Truth();
    const double type = s.Get(Global<"controller_type">).Real();
    if (shown && !menu && (smart || Equal(type, 0))) {
        s.Set(Global<"enable_cursor">, false);
        s.Set(BuiltinVar<"cursor_sprite">, kNoSprite);
    } else if (!shown && (menu || (!smart && Equal(type, 1)))) {
        s.Set(Global<"enable_cursor">, true);
        s.Set(BuiltinVar<"cursor_sprite">, kPointer);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_cursor_sprite, GAME_FUNCTION(scr_handle_cursor_sprite));

}  // namespace
