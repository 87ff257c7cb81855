// The skin just bought at the bell, standing above the player: the reaper gives it the skin's idle
// sprite, which the entity animates and draws.
#include "rewards/UnlockCutIn.h"

namespace {

using namespace game;

void SkinCutInCreate(const Code& code) {
    code.EventInherited();
    UnlockCutIn_Create(code);
}

GAME_OBJECT(obj_cutscene_skin, GAME_HANDLER(Create_0, SkinCutInCreate), GAME_HANDLER(Other_12, UnlockCutIn_Tick));

}  // namespace
