// The aiming indicator's shape offsets are multiplied by the size percentage over 400.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_setting_throw_indicator_size(const Script& s) {
    s.Set(Global<"throw_indicator_size">, s.Real(0) / 400);
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_setting_throw_indicator_size, GAME_FUNCTION(scr_change_setting_throw_indicator_size));

}  // namespace
