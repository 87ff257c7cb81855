// The gate in the super hub's floor before the way to the fifth world: sixteen locks in two rows of
// eight, lit by the slot's secret keys while the player stands on it.
#include "flow/HubGate.h"
#include "flow/LevelStats.h"

#include <optional>

namespace {

using namespace game;

std::optional<double> SecretKeys(const Code& code) { return SlotValue(code, kSlotSecretKeys).Real(); }
void Open(const Code& code) { code.CallScript<"scr_unlock_hub_door_world_5">(); }

constexpr HubGate kGate{16, 86, 13, 6, 8, 9, 12, SecretKeys, Open, 170};

GAME_OBJECT(obj_hub_w5_gate, GAME_HANDLER(Create_0, HubGateCreate<kGate>), GAME_HANDLER(Other_12, HubGateTick<kGate>),
            GAME_HANDLER(Destroy_0, HubGate_Destroy), GAME_HANDLER(CleanUp_0, HubGate_CleanUp));

}  // namespace
