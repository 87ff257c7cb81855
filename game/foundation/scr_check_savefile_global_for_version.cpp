// Whether the global record holds the current save version.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_check_savefile_global_for_version(const Script& s) {
    return Equal(s.Get(Global<"savefile_global">).At(0), s.Get(Global<"version_savefile">));
}

GAME_SCRIPT_ASSET(scr_check_savefile_global_for_version, GAME_FUNCTION(scr_check_savefile_global_for_version));

}  // namespace
