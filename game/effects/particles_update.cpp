// Moves the caller's particle streams along with it; there are none until the particle controller's systems exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value particles_update(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(particles_update, GAME_FUNCTION(particles_update));

}  // namespace
