// Skips to the next level, across a world's end; a hub has nothing to skip. Its label is fixed text
// in one font of its own, whatever the language, so it builds the menu button itself instead of
// taking the language label of the menu button parent.
#include "gui/MenuButtons.h"

namespace {

using namespace game;

constexpr int kLabelFont = 7;  // fnt_small

void SkipLevelCreate(const Code& code) { gui::MenuButtonCreate(code, {Value("Skip Level"), Value(-1), Value(kLabelFont)}); }

void SkipLevelPress(const Code& code) {
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    if (code.Get(Global<"is_hub">).Truth()) return;
    gui::PlayMenuClick(code, gain);
    code.Set(Global<"flag_skipped">, true);
    code.CallScript<"scr_advance_level_ignore_worlds">();
    code.CallScript<"scr_deactivate_menu">();
    code.CallScript<"scr_unpause">();
}

GAME_OBJECT(obj_button_pause_skiplevel, GAME_HANDLER(Create_0, SkipLevelCreate), GAME_HANDLER(Other_10, gui::MenuButtonGained),
            GAME_HANDLER(Other_11, gui::MenuButtonLost), GAME_HANDLER(Other_12, SkipLevelPress));

}  // namespace
