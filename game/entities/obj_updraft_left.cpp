// An updraft that pushes to the left.
#include "entities/DirectedUpdraft.h"

namespace {

void UpdraftLeftCreate(const game::Code& code) { game::DirectedUpdraftCreate(code, -1, 0); }

}  // namespace

GAME_OBJECT(obj_updraft_left, GAME_HANDLER(Create_0, UpdraftLeftCreate));
