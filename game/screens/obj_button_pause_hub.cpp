// The pause menu's way back to the super hub, from any level or hub: the slot is saved first.
#include "gui/MenuButtons.h"

namespace {

using namespace game;

constexpr int kSuperHub = 99;

void HubPreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.back_to_hub"); }

void HubPress(const Code& code) {
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    code.CallScript<"scr_set_audio_reduce">(1, 1, 1);
    gui::PlayMenuClick(code, gain);
    code.CallScript<"scr_save_savefile">();
    code.CallScript<"scr_deactivate_menu">();
    code.CallScript<"scr_unpause">();
    code.CallScript<"scr_enter_hub">(kSuperHub);
}

GAME_OBJECT(obj_button_pause_hub, GAME_HANDLER(PreCreate_0, HubPreCreate), GAME_HANDLER(Other_12, HubPress));

}  // namespace
