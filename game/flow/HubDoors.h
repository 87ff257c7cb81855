#pragma once

#include "flow/LevelStats.h"

// The three doors of the super hub: each object, the slot field that records it opened, and where
// the player's mask must be moved to meet it for the door to light up (on it, at its left side, at
// its right side).
namespace game {

struct HubDoor {
    int object;
    SlotField opened;
    double dx, dy;
};

inline constexpr HubDoor kHubDoors[] = {
    {21, kSlotHubDoorWorld5, 0, 1},     // obj_hub_w5_gate
    {34, kSlotHubDoorCosmetics, 5, 0},  // obj_hub_w5_gate_skins
    {403, kSlotHubDoorSpeedrun, -5, 0}, // obj_hub_w5_gate_leaderboards
};

// Records the door opened and writes the slot at once, so that it stays open whatever follows.
inline void OpenHubDoor(const Code& code, SlotField field) {
    code.SetAt(Global<"savefile">, field, true);
    code.CallScript<"scr_save_savefile">();
}

}  // namespace game
