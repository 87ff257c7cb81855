// Skips to the next level, across a world's end; a hub has nothing to skip. Its label is fixed text
// in one font of its own, whatever the language.
#include "screens/MenuButton.h"

namespace {

using namespace game;

constexpr int kLabelFont = 7;  // fnt_small

void SkipLevelCreate(const Code& code) { menu_button::Create(code, {Value("Skip Level"), Value(-1), Value(kLabelFont)}); }

void SkipLevelPress(const Code& code) {
    code.EventInherited();
    if (code.Get(Global<"is_hub">).Truth()) return;
    menu_button::PlayClick(code);
    code.Set(Global<"flag_skipped">, true);
    code.CallScript<"scr_advance_level_ignore_worlds">();
    code.CallScript<"scr_deactivate_menu">();
    code.CallScript<"scr_unpause">();
}

GAME_MENU_BUTTON(obj_button_pause_skiplevel, SkipLevelCreate, SkipLevelPress);

}  // namespace
