// The hub's leaderboard stand, at which the confirm button opens the full-run board: a white light,
// and a prompt above it while the player stands at it.
#include "rewards/HubStand.h"

namespace {

using namespace game;

void StandCreate(const Code& code) { HubStand_Create(code, {255, 255, 255, 70}); }

GAME_OBJECT(obj_hub_leaderboard, GAME_HANDLER(Create_0, StandCreate), GAME_HANDLER(Other_16, TooltipOwner_PlayerAt),
            GAME_HANDLER(Other_12, HubStand_Tick));

}  // namespace
