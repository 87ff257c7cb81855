// Whether a skin is unlocked in the slot save, as the map holds it: undefined for a key it lacks.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_check_skin_unlocked(const Script& s) {
    return CheckCosmetic(s, Skins(), SaveKind::Slot, s.Arg(0));
}

GAME_SCRIPT_ASSET(scr_check_skin_unlocked, GAME_FUNCTION(scr_check_skin_unlocked));

}  // namespace
