// The hub's mirror, at which the confirm button opens the outfit page: a violet light, and a prompt
// above it while the player stands at it.
#include "rewards/HubStand.h"

namespace {

using namespace game;

void MirrorCreate(const Code& code) { HubStand_Create(code, {193, 75, 255, 70}); }

GAME_OBJECT(obj_skin_mirror, GAME_HANDLER(Create_0, MirrorCreate), GAME_HANDLER(Other_16, TooltipOwner_PlayerAt),
            GAME_HANDLER(Other_12, HubStand_Tick));

}  // namespace
