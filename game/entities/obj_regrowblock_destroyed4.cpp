// What a broken regrowing block leaves: it brings the block back after the regrow time.
#include "entities/RegrowBlock.h"

namespace {

using namespace game;

void Create(const Code& code) { RegrowMarkerCreate(code, 608); }
void Update(const Code& code) { RegrowMarkerUpdate(code, 407, "Objects_Back"); }

}  // namespace

GAME_OBJECT(obj_regrowblock_destroyed4, GAME_HANDLER(Create_0, Create), GAME_HANDLER(Other_12, Update));
