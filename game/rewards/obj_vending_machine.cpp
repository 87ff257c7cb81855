// The hub's vending machine, at which gold buys the next potion colour: a violet light, a prompt
// high above it while the player stands at it, and the machine standing still.
#include "rewards/HubStand.h"

namespace {

using namespace game;

void MachineCreate(const Code& code) {
    HubStand_Create(code, {193, 75, 255, 120});
    code.Set(Var<"_image_speed">, 0);
}

GAME_OBJECT(obj_vending_machine, GAME_HANDLER(Create_0, MachineCreate), GAME_HANDLER(Other_16, TooltipOwner_PlayerAt),
            GAME_HANDLER(Other_12, HubStand_Tick));

}  // namespace
