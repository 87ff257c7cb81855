// A block of earth: it breaks into 4 clods through the dirt block's Destroy.
#include "entities/Debris.h"

namespace {

using namespace game;

void Create(const Code& code) { DirtBlockCreate(code, 4, 599); }

}  // namespace

GAME_OBJECT(obj_block_dirt3, GAME_HANDLER(Create_0, Create));
