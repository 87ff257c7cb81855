// Destroys the caller's particle emitters; an entity has none until the particles exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value particles_destroy(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(particles_destroy, GAME_FUNCTION(particles_destroy));

}  // namespace
