// A block of a gate: the gate opens block by block from its leading block once a switch of the same
// gate triggers that leader.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void GateBlockPreCreate(const Code& code) { GateBlockDefaults(code); }

}  // namespace

GAME_OBJECT(obj_gateblock, GAME_HANDLER(PreCreate_0, GateBlockPreCreate));
