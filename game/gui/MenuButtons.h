#pragma once

// What the menu buttons share: their sprites, the click they make on the focus and on a press, the
// plain menu buttons' centring and label, and the title-screen buttons' sideways shoot-out.
#include "common/GameCode.h"

namespace game::gui {

constexpr int kTitleButtonHighlight = 930, kTitleButtonIdle = 931;
constexpr int kFlippedTitleButtonHighlight = 932, kFlippedTitleButtonIdle = 933;
constexpr int kMenuButtonHighlight = 934, kMenuButtonIdle = 935;

// The menu click at the gain given, which a press reads before its action may change the volume.
void PlayMenuClick(const Code& code, const Value& gain);
// The menu click at the player's sound volume.
void PlayMenuClick(const Code& code);

// A plain menu button's label: its text, its offset below the button's centre and its font.
struct MenuButtonLabel {
    Value text, offsetY, font;
};
// The label of a text key in the current language, in the language's font 2; an empty key gives an
// empty label.
MenuButtonLabel LanguageLabel(const Code& code, const Value& key);
// The inherited Create, then the button centred on its creation point and its white label over a
// dark shadow.
void MenuButtonCreate(const Code& code, const MenuButtonLabel& label);
// The focus hooks: lit with the click, or idle.
void MenuButtonGained(const Code& code);
void MenuButtonLost(const Code& code);
// A member's Pre-Create: the parent's defaults, then the key its label reads.
inline void NameLabel(const Code& code, const char* key) {
    code.EventInherited();
    code.Set(Var<"text_key">, key);
}

// A title-screen button's sprites and the way it shoots out: +1 to the right, -1 to the left.
struct TitleButton {
    int highlight, idle, direction;
};
void TitleButtonCreate(const Code& code);
// A slide-out button's label: the key's text in capitals and the language's big font, right-aligned
// 27 pixels inside the button's right end, in the colour; the label's id.
Value TitleButtonLabel(const Code& code, const char* key, const Value& colour);
void TitleButtonPress(const Code& code);
void TitleButtonStep(const Code& code, const TitleButton& button);

}  // namespace game::gui
