// The hub's world-5 door has opened for this slot.
#include "flow/HubDoors.h"

namespace {

using namespace game;

Value scr_unlock_hub_door_world_5(const Script& s) {
    OpenHubDoor(s, kSlotHubDoorWorld5);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_hub_door_world_5, GAME_FUNCTION(scr_unlock_hub_door_world_5));

}  // namespace
