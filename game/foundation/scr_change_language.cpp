// Switches the game to another language: its string table, then every list of names built from it.
#include "common/GameCode.h"
#include "foundation/Languages.h"

#include <iterator>

namespace {

using namespace game;

Value scr_change_language(const Script& s) {
    const Value language = s.Arg(0);
    s.Set(Global<"language">, language);
    const char* locale = "en";
    for (int i = 0; i < int(std::size(kLanguages)); ++i) {
        if (Equal(language, Value(i))) locale = kLanguages[i].locale;
    }
    s.CallScript<"set_locale">(locale);
    s.CallScript<"scr_init_skin_sprites">();
    s.CallScript<"scr_init_skin_colors">();
    if (s.Call<"variable_global_exists">("manager").Truth() &&
        s.Call<"instance_exists">(s.Get(Global<"manager">)).Truth()) {
        s.CallScript<"scr_init_world_and_level_names">();
    }
    s.CallScript<"scr_load_savefile_global">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_language, GAME_FUNCTION(scr_change_language));

}  // namespace
