// An updraft that pushes to the right.
#include "entities/DirectedUpdraft.h"

namespace {

void UpdraftRightCreate(const game::Code& code) { game::DirectedUpdraftCreate(code, 1, 0); }

}  // namespace

GAME_OBJECT(obj_updraft_right, GAME_HANDLER(Create_0, UpdraftRightCreate));
