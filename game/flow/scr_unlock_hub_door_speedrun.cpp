// The hub's speed-run door has opened for this slot.
#include "flow/HubDoors.h"

namespace {

using namespace game;

Value scr_unlock_hub_door_speedrun(const Script& s) {
    OpenHubDoor(s, kSlotHubDoorSpeedrun);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_hub_door_speedrun, GAME_FUNCTION(scr_unlock_hub_door_speedrun));

}  // namespace
