// An updraft that pushes upwards.
#include "entities/DirectedUpdraft.h"

namespace {

void UpdraftUpCreate(const game::Code& code) { game::DirectedUpdraftCreate(code, 0, -1); }

}  // namespace

GAME_OBJECT(obj_updraft_up, GAME_HANDLER(Create_0, UpdraftUpCreate));
