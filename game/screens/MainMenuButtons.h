#pragma once

// What the main menu's and the file panels' buttons share: the label they name before the menu
// button parent's Create reads it, and the lookups of the panels they steer.
#include "common/GameCode.h"

namespace game::screens {

inline void NameLabel(const Code& code, const char* key) {
    code.EventInherited();
    code.Set(Var<"text_key">, key);
}

// A focus hook of the file panels' buttons: the sprite of its pair, and no sound.
template <int Sprite>
void ShowSprite(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, Sprite);
}

constexpr int kSmallButtonHighlight = 1059, kSmallButtonIdle = 1060;

// The element at a GUI path below the active screen.
inline Value Panel(const Code& code, const char* path) { return code.CallScript<"scr_GUI_get">(path); }

}  // namespace game::screens
