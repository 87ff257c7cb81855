// Credits: off to the credits room.
#include "gui/MenuButtons.h"
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

// A press runs the inherited handler, plays the click and then goes to the room looked up for this
// number.
constexpr int kCreditsMetaRoom = 6;

void CreditsPreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.credits"); }

void CreditsPress(const Code& code) {
    // Read before the inherited press, so a volume change made there does not alter the click.
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    gui::PlayMenuClick(code, gain);
    code.Call<"room_goto">(code.CallScript<"scr_get_meta_room">(kCreditsMetaRoom));
}

GAME_OBJECT(obj_button_main_credits, GAME_HANDLER(PreCreate_0, CreditsPreCreate), GAME_HANDLER(Other_12, CreditsPress));

}  // namespace
