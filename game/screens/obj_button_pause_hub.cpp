// The pause menu's way back to the super hub, from any level or hub: the slot is saved first.
#include "screens/MenuButton.h"

namespace {

using namespace game;

constexpr int kSuperHub = 99;

void HubCreate(const Code& code) { menu_button::Create(code, menu_button::LanguageLabel(code, "ui.menu.back_to_hub")); }

void HubPress(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_set_audio_reduce">(1, 1, 1);
    menu_button::PlayClick(code);
    code.CallScript<"scr_save_savefile">();
    code.CallScript<"scr_deactivate_menu">();
    code.CallScript<"scr_unpause">();
    code.CallScript<"scr_enter_hub">(kSuperHub);
}

GAME_MENU_BUTTON(obj_button_pause_hub, HubCreate, HubPress);

}  // namespace
