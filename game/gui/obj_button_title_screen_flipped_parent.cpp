// The parent of the title screen's buttons that shoot out to the left: it lights up and clicks
// when it gains the focus, clicks when pressed, and slides 20 pixels out while it has the focus.
// A child adds only its label and its action.
#include "gui/MenuButtons.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr TitleButton kButton{kFlippedTitleButtonHighlight, kFlippedTitleButtonIdle, -1};

void Gained(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, kButton.highlight);
    PlayMenuClick(code);
}
void Lost(const Code& code) { code.Set(BuiltinVar<"sprite_index">, kButton.idle); }
void Step(const Code& code) { TitleButtonStep(code, kButton); }

GAME_OBJECT(obj_button_title_screen_flipped_parent, GAME_HANDLER(Create_0, TitleButtonCreate), GAME_HANDLER(Other_10, Gained),
            GAME_HANDLER(Other_11, Lost), GAME_HANDLER(Other_12, TitleButtonPress), GAME_HANDLER(Other_24, Step));

}  // namespace
