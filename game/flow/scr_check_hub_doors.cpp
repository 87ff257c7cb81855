// Removes the hub doors that the slot records as open; hubs show every door until the doors exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_check_hub_doors(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_check_hub_doors, GAME_FUNCTION(scr_check_hub_doors));

}  // namespace
