/*
 * Shifts a new button onto its centre, gives it a caption, and answers focus and presses with a
 * sprite swap, a click or both.
 */
#include "screens/LevelSelectButton.h"

namespace game {

namespace {

constexpr int kLitSprite = 638, kIdleSprite = 621;
constexpr int kClickSound = 3;
constexpr int kAnchoredText = 241;
constexpr int kCentre = 4, kWhite = 16777215, kCaptionFont = 7;

void PlayClick(const Code& code) { code.Call<"audio_play_sound">(kClickSound, 100, false, code.Get(Global<"sound_volume">)); }

}  // namespace

void LevelSelectButton_Create(const Code& code, const char* caption) {
    code.EventInherited();
    // Half the sprite's size turns the centre into the corner: made at x 100 with width 40, it
    // moves to 80.
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() - code.Get(BuiltinVar<"sprite_width">).Real() / 2);
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() - code.Get(BuiltinVar<"sprite_height">).Real() / 2);
    code.CallScript<"scr_GUI_create">(kAnchoredText, "Text", 0, 0, caption, kCentre, kWhite, kCaptionFont);
}

void LevelSelectButton_Focused(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, kLitSprite);
    PlayClick(code);
}

// Silent, so moving the focus between two buttons clicks once.
void LevelSelectButton_Unfocused(const Code& code) { code.Set(BuiltinVar<"sprite_index">, kIdleSprite); }

void LevelSelectButton_Pressed(const Code& code) {
    code.EventInherited();
    PlayClick(code);
}

}  // namespace game
