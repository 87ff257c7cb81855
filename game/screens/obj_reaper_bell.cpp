// The bell in the hub at which souls buy the next skin: a violet light, and a prompt above it that
// shows the confirm button while the player stands at the bell.
#include "rewards/HubStand.h"

namespace {

using namespace game;

void BellCreate(const Code& code) { HubStand_Create(code, {193, 75, 255, 70}); }

GAME_OBJECT(obj_reaper_bell, GAME_HANDLER(Create_0, BellCreate), GAME_HANDLER(Other_16, TooltipOwner_PlayerAt),
            GAME_HANDLER(Other_12, HubStand_Tick));

}  // namespace
