#pragma once

// What the menu buttons share: their sprites, the click they make on the focus and on a press, and
// the title-screen buttons' sideways shoot-out.
#include "common/GameCode.h"

namespace game::gui {

constexpr int kTitleButtonHighlight = 930, kTitleButtonIdle = 931;
constexpr int kFlippedTitleButtonHighlight = 932, kFlippedTitleButtonIdle = 933;
constexpr int kMenuButtonHighlight = 934, kMenuButtonIdle = 935;

// The menu click at the gain given, which a press reads before its action may change the volume.
void PlayMenuClick(const Code& code, const Value& gain);
// The menu click at the player's sound volume.
void PlayMenuClick(const Code& code);

// A title-screen button's sprites and the way it shoots out: +1 to the right, -1 to the left.
struct TitleButton {
    int highlight, idle, direction;
};
void TitleButtonCreate(const Code& code);
void TitleButtonPress(const Code& code);
void TitleButtonStep(const Code& code, const TitleButton& button);

}  // namespace game::gui
