// The hub's cosmetics door has opened for this slot.
#include "flow/HubDoors.h"

namespace {

using namespace game;

Value scr_unlock_hub_door_cosmetics(const Script& s) {
    OpenHubDoor(s, kSlotHubDoorCosmetics);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_hub_door_cosmetics, GAME_FUNCTION(scr_unlock_hub_door_cosmetics));

}  // namespace
