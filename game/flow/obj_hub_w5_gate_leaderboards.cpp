// The gate at the left end of the super hub's floor, before the speed runs: one lock, which a touch
// at its right side lights only once the slot has finished the game.
#include "flow/HubGate.h"
#include "flow/LevelStats.h"

#include <optional>

namespace {

using namespace game;

std::optional<double> Finished(const Code& code) {
    if (!SlotValue(code, kSlotCompleteAnyPercent).Truth()) return std::nullopt;
    return 1;
}
void Open(const Code& code) { code.CallScript<"scr_unlock_hub_door_speedrun">(); }

constexpr HubGate kGate{1, 105, 7, 23, 1, 0, 0, Finished, Open, 354};

GAME_OBJECT(obj_hub_w5_gate_leaderboards, GAME_HANDLER(Create_0, HubGateCreate<kGate>),
            GAME_HANDLER(Other_12, HubGateTick<kGate>), GAME_HANDLER(Destroy_0, HubGate_Destroy),
            GAME_HANDLER(CleanUp_0, HubGate_CleanUp));

}  // namespace
