#pragma once

// The menu button: a GUI button centred on its creation point, with a white shadowed label and a
// sprite that swaps between idle and highlight as the focus comes and goes. The main-menu and pause
// buttons are built on it; each adds only its label and its press.
#include "common/GameCode.h"
#include "gui/GuiTree.h"

namespace game::menu_button {

constexpr int kIdleSprite = 1020;
constexpr int kHighlightSprite = 1021;
constexpr int kClickSound = 3;
constexpr int kAnchoredText = 241;
constexpr int kCentre = 4;

inline void PlayClick(const Code& code) {
    code.Call<"audio_play_sound">(kClickSound, 100, false, code.Get(Global<"sound_volume">));
}

// The label's text, its vertical offset and its font.
struct Label {
    Value text, offsetY, font;
};

// The language's font 2, one pixel up from the language's own offset.
inline Label LanguageLabel(const Code& code, const char* key) {
    return {code.CallScript<"str">(key), code.CallScript<"scr_get_font_y_offset">().Real() - 1,
            code.CallScript<"scr_get_font">(2)};
}

inline void Create(const Code& code, const Label& label) {
    code.EventInherited();
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() - code.Get(BuiltinVar<"sprite_width">).Real() / 2);
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() - code.Get(BuiltinVar<"sprite_height">).Real() / 2);
    code.CallScript<"scr_GUI_create">(kAnchoredText, "Text", 0, label.offsetY, label.text, kCentre,
                                      code.Call<"make_colour_rgb">(255, 255, 255), label.font,
                                      code.Call<"make_colour_rgb">(27, 27, 27));
}

inline void FocusGained(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, kHighlightSprite);
    PlayClick(code);
}

inline void FocusLost(const Code& code) { code.Set(BuiltinVar<"sprite_index">, kIdleSprite); }

}  // namespace game::menu_button

// The Create, focus and press handlers of one menu button object.
#define GAME_MENU_BUTTON(object, create, press)                                                            \
    GAME_OBJECT(object, GAME_HANDLER(Create_0, create), GAME_HANDLER(Other_10, game::menu_button::FocusGained), \
                GAME_HANDLER(Other_11, game::menu_button::FocusLost), GAME_HANDLER(Other_12, press))
