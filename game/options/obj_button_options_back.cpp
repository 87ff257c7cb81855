// The options screen's way back to the main menu: a button at the left edge that slides out while
// it has the focus and returns to the main menu with its Options button selected.
#include "gui/GuiTree.h"
#include "gui/MenuButtons.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kSpriteActive = 1382, kSpriteIdle = 461;
constexpr TitleButton kBack{kSpriteActive, kSpriteIdle, 1};

void BackCreate(const Code& code) {
    TitleButtonCreate(code);
    code.Set(Var<"text">, TitleButtonLabel(code, "ui.menu.back", code.Call<"make_colour_rgb">(255, 255, 255)));
}

void BackGained(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, kSpriteActive);
    PlayMenuClick(code);
}

void BackLost(const Code& code) { code.Set(BuiltinVar<"sprite_index">, kSpriteIdle); }

void BackPress(const Code& code) {
    code.EventInherited();
    code.SetOn(code.CallScript<"scr_GUI_get">("|/Screen_Main/Main_Menu"), Var<"start_state">, "Button_Options");
    code.CallScript<"scr_GUI_schedule">("|");
    PlayMenuClick(code);
}

// Slides out to the right while focused, as the title screen's buttons do.
void BackPass14(const Code& code) { TitleButtonStep(code, kBack); }

GAME_OBJECT(obj_button_options_back, GAME_HANDLER(Create_0, BackCreate), GAME_HANDLER(Other_10, BackGained),
            GAME_HANDLER(Other_11, BackLost), GAME_HANDLER(Other_12, BackPress), GAME_HANDLER(Other_24, BackPass14));

}  // namespace
