#pragma once

// What the main menu's and the file panels' buttons share: the menu button pattern, the focus hooks
// of the file panels' buttons, and the lookups of the panels they steer.
#include "gui/MenuButtons.h"

namespace game::screens {

// A focus hook of the file panels' buttons: the sprite of its pair, and no sound.
template <int Sprite>
void ShowSprite(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, Sprite);
}

constexpr int kSmallButtonHighlight = 1059, kSmallButtonIdle = 1060;

// The element at a GUI path below the active screen.
inline Value Panel(const Code& code, const char* path) { return code.CallScript<"scr_GUI_get">(path); }

}  // namespace game::screens
