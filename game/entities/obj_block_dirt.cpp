// A block of earth that a potion breaks into clods; its variants differ only in their clods.
#include "entities/Debris.h"

namespace {

using namespace game;

void Create(const Code& code) { DirtBlockCreate(code, 3, 599); }
void Destroy(const Code& code) { BurstDirt(code, false); }

}  // namespace

GAME_OBJECT(obj_block_dirt, GAME_HANDLER(Create_0, Create), GAME_HANDLER(Destroy_0, Destroy));
