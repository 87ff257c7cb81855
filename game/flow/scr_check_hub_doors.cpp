// Removes the hub doors that the slot records as open, before the hub's first step.
#include "flow/HubDoors.h"

namespace {

using namespace game;

Value scr_check_hub_doors(const Script& s) {
    for (const HubDoor& door : kHubDoors) {
        if (s.Call<"instance_exists">(door.object).Truth() && SlotValue(s, door.opened).Truth()) {
            s.Call<"instance_destroy">(door.object);
        }
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_check_hub_doors, GAME_FUNCTION(scr_check_hub_doors));

}  // namespace
