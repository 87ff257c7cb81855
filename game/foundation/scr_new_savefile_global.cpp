// Makes a new global save: the current version, the first skin and colour chosen, and only those
// two unlocked. Writes no file.
#include "data/structures/DSValue.h"
#include "foundation/SaveRecord.h"

namespace {

using namespace game;

Value scr_new_savefile_global(const Script& s) {
    const Value skins = LockedMapText(s, Global<"list_skin_sprites">);
    const Value colors = LockedMapText(s, Global<"list_skin_colors">);
    s.Set(Global<"savefile_global">, s.CallScript<"Array">(s.Get(Global<"version_savefile">), 0, 0, skins, colors));
    const Value savemap = s.Get(Global<"savemap_global">);
    if (s.Call<"ds_exists">(savemap, DS_TYPE_MAP).Truth()) {
        s.Call<"ds_map_clear">(savemap);
    } else {
        s.Set(Global<"savemap_global">, s.Call<"ds_map_create">());
    }
    s.CallScript<"scr_unlock_skin_global">("default");
    s.CallScript<"scr_unlock_potion_color_global">("pink");
    return Value();
}

GAME_SCRIPT_ASSET(scr_new_savefile_global, GAME_FUNCTION(scr_new_savefile_global));

}  // namespace
