// The boot object: runs the start-up of the game's scripts once and then removes itself. Controls
// and settings are written back at once, so that both files hold every entry after a start.
#include "common/GameCode.h"

namespace {

using namespace game;

// The persistent services, in the order they are made: the game manager first, so that it exists
// before the first room change, then the controllers that register themselves.
constexpr int kServices[] = {285, 209, 332, 140, 263};

void InitCreate(const Code& code) {
    code.CallScript<"scr_init_globals">();
    code.CallScript<"scr_init_controls">();
    code.CallScript<"scr_load_controls">();
    code.CallScript<"scr_save_controls">();

    code.CallScript<"scr_init_savefile_global">();
    if (code.Call<"file_exists">(code.Get(Global<"savefile_global_filename">)).Truth()) {
        code.CallScript<"scr_load_savefile_global">();
    } else {
        code.CallScript<"scr_new_savefile_global">();
        code.CallScript<"scr_save_savefile_global">();
    }
    code.CallScript<"scr_init_savefile">();

    code.CallScript<"scr_init_settings">();
    code.CallScript<"scr_load_settings">();
    code.CallScript<"scr_save_settings">();
    code.CallScript<"scr_change_setting_scale">(code.Get(Global<"scale">));

    code.CallScript<"scr_create_all_particle_types">();
    for (const int object : kServices) code.Call<"instance_create_depth">(0, 0, 0, object);
    code.Call<"instance_destroy">();
}

GAME_OBJECT(obj_init, GAME_HANDLER(Create_0, InitCreate));

}  // namespace
