// The language row. The menus were built in the old language, so the menu room starts again.
#include "options/OptionAccessor.h"

namespace {

using namespace game;

Value scr_set_option_language(const Script& s) {
    SetOption<19>(s);
    s.CallScript<"scr_reload_menu">();
    return Value();
}

constexpr ScriptBody scr_get_option_language = GetOption<19>;

GAME_SCRIPT_ASSET(scr_option_language, GAME_FUNCTION(scr_set_option_language), GAME_FUNCTION(scr_get_option_language));

}  // namespace
