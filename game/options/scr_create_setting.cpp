// A new setting record: category, name, default, kind, the two bounds (the empty text when not
// given) and the current value, which starts as the default.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_create_setting(const Script& s) {
    const Value lower = s.argc > 4 ? s.Arg(4) : Value(""), upper = s.argc > 5 ? s.Arg(5) : Value("");
    return s.CallScript<"Array">(s.Arg(0), s.Arg(1), s.Arg(2), s.Arg(3), lower, upper, s.Arg(2));
}

GAME_SCRIPT_ASSET(scr_create_setting, GAME_FUNCTION(scr_create_setting));

}  // namespace
