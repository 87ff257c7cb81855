// Back to the main menu with the menu sound, leaving the slot as it is on disk.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kMenuSound = 3;
constexpr int kMainMenuMetaRoom = 1;

Value scr_goto_mainmenu_no_saving(const Script& s) {
    s.Call<"audio_play_sound">(kMenuSound, 100, false, s.Get(Global<"sound_volume">));
    s.Call<"room_goto">(s.CallScript<"scr_get_meta_room">(kMainMenuMetaRoom));
    return Value();
}

GAME_SCRIPT_ASSET(scr_goto_mainmenu_no_saving, GAME_FUNCTION(scr_goto_mainmenu_no_saving));

}  // namespace
