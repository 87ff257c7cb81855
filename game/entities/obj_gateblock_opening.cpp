// What an opened gate block leaves behind; it carries the block's gate variables.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void GateBlockOpeningPreCreate(const Code& code) { GateBlockDefaults(code); }

}  // namespace

GAME_OBJECT(obj_gateblock_opening, GAME_HANDLER(PreCreate_0, GateBlockOpeningPreCreate));
