// An updraft that pushes downwards.
#include "entities/DirectedUpdraft.h"

namespace {

void UpdraftDownCreate(const game::Code& code) { game::DirectedUpdraftCreate(code, 0, 1); }

}  // namespace

GAME_OBJECT(obj_updraft_down, GAME_HANDLER(Create_0, UpdraftDownCreate));
