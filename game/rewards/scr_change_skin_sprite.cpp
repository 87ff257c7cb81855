// Selects a skin by its catalogue position: element 1 of the global save record. Writes no file.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_change_skin_sprite(const Script& s) {
    s.SetAt(Global<"savefile_global">, 1, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_skin_sprite, GAME_FUNCTION(scr_change_skin_sprite));

}  // namespace
