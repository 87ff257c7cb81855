// A regrowing block of its own look; broken, it leaves its own marker.
#include "entities/Debris.h"
#include "entities/RegrowBlock.h"

namespace {

using namespace game;

void Create(const Code& code) { RegrowVariantCreate(code, 62); }
void Destroy(const Code& code) { BurstRegrowBlock(code, 207); }

}  // namespace

GAME_OBJECT(obj_regrowblock3, GAME_HANDLER(Create_0, Create), GAME_HANDLER(Destroy_0, Destroy));
