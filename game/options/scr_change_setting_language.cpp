// Switches the language; open menus are rebuilt by whoever changed the setting.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting_language(const Script& s) {
    s.CallScript<"scr_change_language">(s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_language, GAME_FUNCTION(scr_change_setting_language));

}  // namespace
