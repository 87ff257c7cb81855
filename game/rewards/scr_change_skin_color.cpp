// Selects a potion colour by its catalogue position: element 2 of the global save record. Writes
// no file.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_skin_color(const Script& s) {
    s.SetAt(Global<"savefile_global">, 2, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_skin_color, GAME_FUNCTION(scr_change_skin_color));

}  // namespace
