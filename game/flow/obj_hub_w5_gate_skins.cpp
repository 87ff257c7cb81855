// The gate at the right end of the super hub's floor, before the cosmetics: a column of four locks,
// lit by the slot's souls while the player presses against its left side.
#include "flow/HubGate.h"
#include "flow/LevelStats.h"

#include <optional>

namespace {

using namespace game;

std::optional<double> Souls(const Code& code) { return SlotValue(code, kSlotCurrencySouls).Real(); }
void Open(const Code& code) { code.CallScript<"scr_unlock_hub_door_cosmetics">(); }

constexpr HubGate kGate{4, 373, 11, 11, 1, 0, 11, Souls, Open, 413};

GAME_OBJECT(obj_hub_w5_gate_skins, GAME_HANDLER(Create_0, HubGateCreate<kGate>),
            GAME_HANDLER(Other_12, HubGateTick<kGate>), GAME_HANDLER(Destroy_0, HubGate_Destroy),
            GAME_HANDLER(CleanUp_0, HubGate_CleanUp));

}  // namespace
