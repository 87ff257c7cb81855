// The ENTER button, centred on where it is made with its caption on it: it clicks when it gains
// the focus and when it is pressed, and lights up while it has the focus.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kLitSprite = 638, kIdleSprite = 621;
constexpr int kClickSound = 3;
constexpr int kAnchoredText = 241;
constexpr int kCentre = 4, kWhite = 16777215, kCaptionFont = 7;

void PlayClick(const Code& code) { code.Call<"audio_play_sound">(kClickSound, 100, false, code.Get(Global<"sound_volume">)); }

void EnterCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() - code.Get(BuiltinVar<"sprite_width">).Real() / 2);
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() - code.Get(BuiltinVar<"sprite_height">).Real() / 2);
    code.CallScript<"scr_GUI_create">(kAnchoredText, "Text", 0, 0, "ENTER", kCentre, kWhite, kCaptionFont);
}

void EnterFocused(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, kLitSprite);
    PlayClick(code);
}

void EnterUnfocused(const Code& code) { code.Set(BuiltinVar<"sprite_index">, kIdleSprite); }

void EnterPressed(const Code& code) {
    code.EventInherited();
    PlayClick(code);
}

GAME_OBJECT(obj_button_levelselect_enter, GAME_HANDLER(Create_0, EnterCreate), GAME_HANDLER(Other_10, EnterFocused),
            GAME_HANDLER(Other_11, EnterUnfocused), GAME_HANDLER(Other_12, EnterPressed));

}  // namespace
