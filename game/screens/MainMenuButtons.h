#pragma once

// What the main menu's and the file panels' buttons share: the menu button pattern, the focus hooks
// of the file panels' buttons, the lookups of the panels they steer, the way from the main menu to
// the save-file list, and the labels of the old main menu's title-screen buttons.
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

// Start's way on: the main menu glides away, the logo fades, the foreground art sinks and fades,
// and the save-file list takes the focus half a second later on its first slot. A tree without the
// list (the old main screen's) keeps its menu and its focus where they are, after the lookup has
// told of the missing list: leaving the menu would strand the player with nothing to act on.
void OpenSaveFileList(const Code& code);

// Start's and Quit's presses, the same on the main menu and the old one: the parent's press, the
// click at the volume before it, then the way on or the game's end.
void StartPress(const Code& code);
void QuitPress(const Code& code);

// An old main-menu button's Create: the title-screen parent's, then its violet label in the
// language's big font, right-aligned 27 pixels inside the button's right end; the label's id in
// `text`.
void OldMenuButtonCreate(const Code& code, const char* key);

}  // namespace game::screens
