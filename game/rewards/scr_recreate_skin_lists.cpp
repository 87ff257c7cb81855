// Refills the lists of skins and potion colours that can be worn from the global save.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_recreate_skin_lists(const Script& s) {
    RebuildUnlockedList(s, Skins());
    RebuildUnlockedList(s, Colors());
    return Value();
}

GAME_SCRIPT_ASSET(scr_recreate_skin_lists, GAME_FUNCTION(scr_recreate_skin_lists));

}  // namespace
